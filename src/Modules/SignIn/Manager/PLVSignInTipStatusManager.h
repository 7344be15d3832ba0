#pragma once

#include <QString>

namespace pelio {

// The one-time tips of the sign-in game that have been shown, kept for the installation across restarts and users.
// A tip is due until its flag holds the text "1". The sign-in controller keeps one for the life of the process; it
// holds only the names of the flags.
class PLVSignInTipStatusManager {
public:
    const QString seedGuideStatusKey = "seedGuideStatusKey";
    const QString waterGuideStatusKey = "waterGuideStatusKey";
    const QString fristLoseWaterTipStatusKey = "fristLoseWaterTipStatusKey";
    const QString fristWaterTipStatusKey = "fristWaterTipStatusKey";
    const QString loseWaterMoreThanFiveTimesStatusKey = "loseWaterMoreThanFiveTimesKey";
    const QString newVerFristCanPickStatusKey = "newVerFristCanPickStatusKey";

    bool isNeedSeedGuide() const { return isDue(seedGuideStatusKey); }
    void seedGuideFinish() { finish(seedGuideStatusKey); }
    bool isNeedWaterGuide() const { return isDue(waterGuideStatusKey); }
    void waterGuideFinish() { finish(waterGuideStatusKey); }
    bool isFristLoseWaterTip() const { return isDue(fristLoseWaterTipStatusKey); }
    void fristLoseWaterTipeFinish() { finish(fristLoseWaterTipStatusKey); }
    bool isFristWaterTip() const { return isDue(fristWaterTipStatusKey); }
    void fristWaterTipeFinish() { finish(fristWaterTipStatusKey); }
    bool isLoseWaterMoreThanFiveTimesTip() const { return isDue(loseWaterMoreThanFiveTimesStatusKey); }
    void loseWaterMoreThanFiveTimesFinish() { finish(loseWaterMoreThanFiveTimesStatusKey); }
    bool isNewVerFristCanPick() const { return isDue(newVerFristCanPickStatusKey); }
    void newVerFristCanPickTipFinish() { finish(newVerFristCanPickStatusKey); }
    // A flag of the caller's, such as one per user.
    bool isNoSeedLongTimeAlert(const QString& key) const { return isDue(key); }
    void noSeedLongTimeAlertFinish(const QString& key) { finish(key); }

private:
    static bool isDue(const QString& key);
    static void finish(const QString& key);
};

} // namespace pelio
