/*
 * Encrypts and decrypts through one helper that differs only in the operation passed to mbedtls.
 * The whole input is handled in one call, and a failing step yields nothing, not partial output.
 */
#include "CommonLibs/Utilities/Aes.h"

#include <QScopeGuard>

#include <mbedtls/cipher.h>

namespace pelio::Aes {

namespace {

const unsigned char* bytesOf(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

std::optional<QByteArray> run(mbedtls_operation_t operation, const QByteArray& key, const QByteArray& vector,
                              const QByteArray& input) {
    // mbedtls gets bare pointers with the constant lengths, so a shorter array would be read past
    // its end.
    if (key.size() != kKeySize || vector.size() != kBlockSize)
        return std::nullopt;

    mbedtls_cipher_context_t cipher;
    mbedtls_cipher_init(&cipher);
    // Set up right after the init, so that each return below frees the context.
    const auto release = qScopeGuard([&] { mbedtls_cipher_free(&cipher); });

    // Padding adds 1 to 16 bytes: 5 bytes become 16, and 16 become 32. One spare block is enough.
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

std::optional<QByteArray> encrypt256Cbc(const QByteArray& key, const QByteArray& vector, const QByteArray& clear) {
    return run(MBEDTLS_ENCRYPT, key, vector, clear);
}

std::optional<QByteArray> decrypt256Cbc(const QByteArray& key, const QByteArray& vector, const QByteArray& sealed) {
    return run(MBEDTLS_DECRYPT, key, vector, sealed);
}

} // namespace pelio::Aes
