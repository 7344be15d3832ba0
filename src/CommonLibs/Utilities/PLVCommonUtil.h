#pragma once

#include <QString>

namespace pelio {

class PLVCommonUtil {
public:
    // Whether the text is eleven characters long and a valid phone number when dialled in mainland China.
    static bool isTelNumber(const QString& text);
};

} // namespace pelio
