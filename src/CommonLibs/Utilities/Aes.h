#pragma once

#include <QByteArray>

#include <optional>

namespace pelio::Aes {

inline constexpr int kBlockSize = 16;
inline constexpr int kKeySize = 32;

// AES-256 in CBC mode with PKCS#7 padding. Nothing for a key that is not 32 bytes, a vector that is not 16, or input
// that does not decrypt.
std::optional<QByteArray> encrypt256Cbc(const QByteArray& key, const QByteArray& vector, const QByteArray& clear);
std::optional<QByteArray> decrypt256Cbc(const QByteArray& key, const QByteArray& vector, const QByteArray& sealed);

} // namespace pelio::Aes
