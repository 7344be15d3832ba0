#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pelio {

// Small checks and conversions. All may be called from any thread.
class PLVCommonUtility {
public:
    // Below this much free space the app stops storing new things.
    static constexpr double kLowStorageMegabytes = 100;

    // Free space, in MB, of the file system that holds the app's data.
    static double avaiableDiskStorage();

    // Base64 of the text scrambled with the request key; nothing when scrambling fails.
    static std::optional<QString> strM9Encrypt(const QString& text);
    // The bytes unscrambled with the reply key, as text; nothing for empty or damaged input.
    static std::optional<QString> dataM9Dencrypt(const QByteArray& scrambled);

    // Whether the whole text is an e-mail address.
    static bool validateEmail(const QString& text);

    // Whether an older edition of the app left its mark. The first answer holds for the whole process.
    static bool isOldVadavIzudidUser();
};

} // namespace pelio
