// A module of its own, loaded by PLVCommonUtil the first time a number is checked, so that the phone number library and
// the libraries it brings stay out of the app until the sign-in screen needs them.
#include <phonenumbers/phonenumberutil.h>

extern "C" __attribute__((visibility("default"))) bool pelioIsPhoneNumber(const char* text, const char* region) {
    using i18n::phonenumbers::PhoneNumber;
    using i18n::phonenumbers::PhoneNumberUtil;

    const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    return util->Parse(text, region, &number) == PhoneNumberUtil::NO_PARSING_ERROR && util->IsValidNumber(number);
}
