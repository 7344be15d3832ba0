#include "CommonLibs/Utilities/PLVCommonUtil.h"

#include <phonenumbers/phonenumberutil.h>

namespace pelio {

bool PLVCommonUtil::isTelNumber(const QString& text) {
    using i18n::phonenumbers::PhoneNumber;
    using i18n::phonenumbers::PhoneNumberUtil;

    constexpr int kNumberLength = 11;
    if (text.size() != kNumberLength)
        return false;

    const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    return util->Parse(text.toStdString(), "CN", &number) == PhoneNumberUtil::NO_PARSING_ERROR &&
           util->IsValidNumber(number);
}

} // namespace pelio
