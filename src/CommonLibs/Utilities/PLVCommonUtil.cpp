/*
 * Tests mainland phone numbers with a function from a library loaded at run time; without that
 * library no text passes.
 */
#include "CommonLibs/Utilities/PLVCommonUtil.h"

#include "Platform/System/LateLibrary.h"

#include <QCoreApplication>

namespace pelio {
namespace {

// Beside the program; see PhoneNumbers/PhoneNumberModule.cpp.
constexpr char kPhoneNumberModule[] = "/pelio-phone-numbers.so";

} // namespace

bool PLVCommonUtil::isTelNumber(const QString& text) {
    constexpr int kNumberLength = 11;
    if (text.size() != kNumberLength)
        return false;

    // Built once, by the first text of 11 characters; other lengths never touch the library.
    static LateLibrary module((QCoreApplication::applicationDirPath() + kPhoneNumberModule).toStdString());
    using Check = bool (*)(const char*, const char*);
    const Check isPhoneNumber = module.load() ? module.function<Check>("pelioIsPhoneNumber") : nullptr;
    return isPhoneNumber && isPhoneNumber(text.toUtf8().constData(), "CN");
}

} // namespace pelio
