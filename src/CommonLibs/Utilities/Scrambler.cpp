#include "CommonLibs/Utilities/Scrambler.h"

#include <QRandomGenerator>
#include <QScopeGuard>

#include <mbedtls/cipher.h>

#include <array>

namespace pelio::Scrambler {

namespace {

constexpr char kMarker = '\xFF';
constexpr int kBlockSize = 16;
constexpr int kKeySize = 32;
constexpr int kHeaderSize = 1 + kBlockSize;

const unsigned char* bytesOf(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

std::optional<QByteArray> runCipher(mbedtls_operation_t operation, const QByteArray& input, const QByteArray& vector,
                                    const QString& hexKey) {
    const QByteArray key = QByteArray::fromHex(hexKey.toLatin1());
    if (key.size() != kKeySize)
        return std::nullopt;

    mbedtls_cipher_context_t cipher;
    mbedtls_cipher_init(&cipher);
    const auto release = qScopeGuard([&] { mbedtls_cipher_free(&cipher); });

    QByteArray output(input.size() + kBlockSize, Qt::Uninitialized);
    size_t outputSize = 0;
    if (mbedtls_cipher_setup(&cipher, mbedtls_cipher_info_from_type(MBEDTLS_CIPHER_AES_256_CBC)) != 0 ||
        mbedtls_cipher_set_padding_mode(&cipher, MBEDTLS_PADDING_PKCS7) != 0 ||
        mbedtls_cipher_setkey(&cipher, bytesOf(key), kKeySize * 8, operation) != 0 ||
        mbedtls_cipher_crypt(&cipher, bytesOf(vector), kBlockSize, bytesOf(input), input.size(),
                             reinterpret_cast<unsigned char*>(output.data()), &outputSize) != 0)
        return std::nullopt;

    output.truncate(static_cast<qsizetype>(outputSize));
    return output;
}

} // namespace

std::optional<QByteArray> scramble(const QByteArray& clear, const QString& key) {
    std::array<quint32, kBlockSize / sizeof(quint32)> random;
    QRandomGenerator::system()->generate(random.begin(), random.end());
    const QByteArray vector(reinterpret_cast<const char*>(random.data()), kBlockSize);

    const auto encrypted = runCipher(MBEDTLS_ENCRYPT, clear, vector, key);
    if (!encrypted)
        return std::nullopt;
    return kMarker + vector + *encrypted;
}

std::optional<QByteArray> unscramble(const QByteArray& scrambled, const QString& key) {
    if (scrambled.size() < kHeaderSize + kBlockSize || scrambled.front() != kMarker)
        return std::nullopt;
    return runCipher(MBEDTLS_DECRYPT, scrambled.sliced(kHeaderSize), scrambled.sliced(1, kBlockSize), key);
}

} // namespace pelio::Scrambler
