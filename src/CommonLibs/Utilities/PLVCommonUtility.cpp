#include "CommonLibs/Utilities/PLVCommonUtility.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Scrambler.h"
#include "Platform/System/Device.h"
#include "Platform/System/UserDefaults.h"

#include <QRegularExpression>

namespace pelio {

double PLVCommonUtility::avaiableDiskStorage() {
    return static_cast<double>(Device::freeDiskSpace()) / 1024 / 1024;
}

std::optional<QString> PLVCommonUtility::strM9Encrypt(const QString& text) {
    const auto scrambled = Scrambler::scramble(text.toUtf8(), appConfig("scrambleRequestKey"));
    if (!scrambled)
        return std::nullopt;
    return QString::fromLatin1(scrambled->toBase64());
}

std::optional<QString> PLVCommonUtility::dataM9Dencrypt(const QByteArray& scrambled) {
    const auto clear = Scrambler::unscramble(scrambled, appConfig("scrambleReplyKey"));
    if (!clear || clear->isEmpty())
        return std::nullopt;
    return QString::fromUtf8(*clear);
}

bool PLVCommonUtility::validateEmail(const QString& text) {
    static const QRegularExpression address(
        QRegularExpression::anchoredPattern(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})"));
    return address.match(text).hasMatch();
}

bool PLVCommonUtility::isOldVadavIzudidUser() {
    static const bool isOldUser = UserDefaults::value("saveUrl").toString() == "1";
    return isOldUser;
}

} // namespace pelio
