#pragma once

#include "Modules/SignIn/Models/PLVAwardListModel.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"

#include <QDateTime>
#include <QPointer>

#include <optional>

namespace pelio {

// The fixed parts of the sign-in calendar around its grid.

// A count of days with its unit and caption: days watered, or days missed in orange.
class PLVWaterDaysView : public View {
public:
    explicit PLVWaterDaysView(const QRectF& frame);
    // A count outside 0 to 31 shows as a blank.
    void configView(std::optional<qint64> days, bool hasWaterd);

    Label* daysLabel() const { return m_daysLabel; }
    Label* unitLabel() const { return m_unitLabel; }
    Label* hasWaterdLabel() const { return m_hasWaterdLabel; }

private:
    QPointer<Label> m_daysLabel;
    QPointer<Label> m_unitLabel;
    QPointer<Label> m_hasWaterdLabel;
};

// The year and month of the server's date on a small badge.
class PLVYearMonthView : public View {
public:
    explicit PLVYearMonthView(const QRectF& frame);
    void setDataForDate(const QDateTime& date);
    Label* yearMonthLabel() const { return m_label; }

private:
    QPointer<Label> m_label;
};

// The card of the whole month's gift bag under the grid.
class PLVSignGiftBagView : public View {
public:
    explicit PLVSignGiftBagView(const QRectF& frame);
};

// The bubble that names the prize of a tapped day; it grows with the prize's words.
class PLVGiftBubble : public View {
public:
    enum class GiftBubbleMode { Left = 0, Right = 1 };

    explicit PLVGiftBubble(const QRectF& frame);
    void configPrize(const PrizeEntityPtr& prize, GiftBubbleMode mode);

    const PrizeEntityPtr& prizeModel() const { return m_prize; }
    Label* bubbleLabel() const { return m_label; }
    ImageView* giftIcon() const { return m_icon; }
    ImageView* backgroundImageView() const { return m_background; }

private:
    QPointer<ImageView> m_background;
    QPointer<ImageView> m_icon;
    QPointer<Label> m_label;
    PrizeEntityPtr m_prize;
};

} // namespace pelio
