#pragma once

#include "Platform/System/Clock.h"
#include "Shared/Pop/PLVBeanShowBaseController.h"

#include <functional>

namespace pelio {

class Label;
class PLVPopSpringButton;

// The card that tells the reader that a membership came with extra trial days: a head picture that counts them, the
// title, the days, the new end of the membership and an OK button. It serves one announcement and frees itself once
// it has gone.
//
//     PLVMonthlyShowController::autoShowAlertForProbation(item->probationTime, 800ms, false, [] {});
class PLVMonthlyShowController : public PLVBeanShowBaseController {
public:
    // The head pictures count the days up to this number.
    static constexpr qint64 kMaxIconNumber = 5;

    using PLVBeanShowBaseController::PLVBeanShowBaseController;

    // After the delay (zero still waits for the next turn of the main loop): with no days the handler runs and
    // nothing shows; otherwise the card drops in, and OK takes it away and then runs the handler.
    static void autoShowAlertForProbation(qint64 days, Duration delay, bool isNight, std::function<void()> pressSure);

    // Lays the card out with the texts and the head picture of `iconNum`, and drops it in. OK runs `pressSure`.
    void showNotice(const QString& vartext1, const QString& vartext2, qint64 iconNum, std::function<void()> pressSure);

    Label* textline1() const { return m_textline1; }
    Label* textline2() const { return m_textline2; }
    Label* textline3() const { return m_textline3; }
    PLVPopSpringButton* surebtn() const { return m_surebtn; }
    qint64 iconNum() const { return m_iconNum; }
    // The head picture that the icon number stands for.
    static QString iconNameFor(qint64 iconNum);

    void refreshUIAll() override;

protected:
    void initDefaultValue() override;
    void allocAll() override;
    void addSubviewAll() override;
    void addEventAll() override;

private:
    void refreshUI_iconImageView_withNumber(qint64 number);
    void refreshUI_textline1();
    void refreshUI_textline2();
    void refreshUI_textline3();
    void refreshUI_surebtn();
    void pressSure();

    Label* m_textline1 = nullptr;
    Label* m_textline2 = nullptr;
    Label* m_textline3 = nullptr;
    PLVPopSpringButton* m_surebtn = nullptr;
    QString m_vartext1;
    QString m_vartext2;
    qint64 m_iconNum = 0;
    std::function<void()> m_pressSure;
};

} // namespace pelio
