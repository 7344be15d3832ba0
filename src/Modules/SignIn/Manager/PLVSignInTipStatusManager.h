#pragma once

#include <QString>

namespace pelio {

// The one-time tips of the sign-in game that have been shown, kept for the installation across restarts and users.
// A tip is due until its flag holds the text "1".
class PLVSignInTipStatusManager {
public:
    static constexpr const char* seedGuideStatusKey = "seedGuideStatusKey";
    static constexpr const char* waterGuideStatusKey = "waterGuideStatusKey";
    static constexpr const char* fristLoseWaterTipStatusKey = "fristLoseWaterTipStatusKey";
    static constexpr const char* fristWaterTipStatusKey = "fristWaterTipStatusKey";
    static constexpr const char* loseWaterMoreThanFiveTimesStatusKey = "loseWaterMoreThanFiveTimesKey";
    static constexpr const char* newVerFristCanPickStatusKey = "newVerFristCanPickStatusKey";

    static bool isNeedSeedGuide() { return isDue(seedGuideStatusKey); }
    static void seedGuideFinish() { finish(seedGuideStatusKey); }
    static bool isNeedWaterGuide() { return isDue(waterGuideStatusKey); }
    static void waterGuideFinish() { finish(waterGuideStatusKey); }
    static bool isFristLoseWaterTip() { return isDue(fristLoseWaterTipStatusKey); }
    static void fristLoseWaterTipeFinish() { finish(fristLoseWaterTipStatusKey); }
    static bool isFristWaterTip() { return isDue(fristWaterTipStatusKey); }
    static void fristWaterTipeFinish() { finish(fristWaterTipStatusKey); }
    static bool isLoseWaterMoreThanFiveTimesTip() { return isDue(loseWaterMoreThanFiveTimesStatusKey); }
    static void loseWaterMoreThanFiveTimesFinish() { finish(loseWaterMoreThanFiveTimesStatusKey); }
    static bool isNewVerFristCanPick() { return isDue(newVerFristCanPickStatusKey); }
    static void newVerFristCanPickTipFinish() { finish(newVerFristCanPickStatusKey); }
    // A flag of the caller's, such as one per user.
    static bool isNoSeedLongTimeAlert(const QString& key) { return isDue(key); }
    static void noSeedLongTimeAlertFinish(const QString& key) { finish(key); }

private:
    static bool isDue(const QString& key);
    static void finish(const QString& key);
};

} // namespace pelio
