#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The protocol's scrambling: the byte 0xFF, a random initialisation vector, and AES-256-CBC with PKCS#7 padding. The
// first byte keeps a scrambled body from ever passing for JSON or UTF-8. A key is 64 hexadecimal digits.
// This is the one place to change for a server that scrambles differently.
namespace pelio::Scrambler {

// Nothing for a malformed key.
std::optional<QByteArray> scramble(const QByteArray& clear, const QString& key);
// Nothing for a malformed key or damaged input.
std::optional<QByteArray> unscramble(const QByteArray& scrambled, const QString& key);

} // namespace pelio::Scrambler
