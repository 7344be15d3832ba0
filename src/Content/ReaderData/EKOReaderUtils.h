#pragma once

namespace pelio {

class EKOReaderUtils {
public:
    // The user default that holds one of the two options below.
    static constexpr const char* kScreenOnTypeKey = "reader_current_screen_on_type";
    static constexpr int kKeepScreenOn = 0;
    static constexpr int kSystemScreenTimeout = 1;

    // Any other value changes nothing.
    static void changeReaderScreenActivateOption(int option);
};

// The reader's process-wide service. It has nothing to keep yet.
class EKOGlobalService {
public:
    static EKOGlobalService& sharedInstance();

private:
    EKOGlobalService() = default;
};

} // namespace pelio
