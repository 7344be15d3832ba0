#include "CommonLibs/Utilities/Scrambler.h"

#include "CommonLibs/Utilities/Aes.h"

#include <QRandomGenerator>

#include <array>

namespace pelio::Scrambler {

namespace {

constexpr char kMarker = '\xFF';
constexpr int kHeaderSize = 1 + Aes::kBlockSize;

} // namespace

std::optional<QByteArray> scramble(const QByteArray& clear, const QString& key) {
    std::array<quint32, Aes::kBlockSize / sizeof(quint32)> random;
    QRandomGenerator::system()->generate(random.begin(), random.end());
    const QByteArray vector(reinterpret_cast<const char*>(random.data()), Aes::kBlockSize);

    const auto encrypted = Aes::encrypt256Cbc(QByteArray::fromHex(key.toLatin1()), vector, clear);
    if (!encrypted)
        return std::nullopt;
    return kMarker + vector + *encrypted;
}

std::optional<QByteArray> unscramble(const QByteArray& scrambled, const QString& key) {
    if (scrambled.size() < kHeaderSize + Aes::kBlockSize || scrambled.front() != kMarker)
        return std::nullopt;
    return Aes::decrypt256Cbc(QByteArray::fromHex(key.toLatin1()), scrambled.sliced(1, Aes::kBlockSize),
                              scrambled.sliced(kHeaderSize));
}

} // namespace pelio::Scrambler
