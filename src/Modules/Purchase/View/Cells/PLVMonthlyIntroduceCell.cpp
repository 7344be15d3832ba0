/*
 * Lays out the row of membership privileges and passes its taps on. One table holds each
 * privilege's title key, icon name and page anchor, and the buttons take their contents from it by
 * type. A tap runs from the button to its delegate, which the row points at buttonClickedWithType,
 * and from there to the row's own delegate. The row keeps its buttons by position, apart from
 * their types; updateCell builds them anew, while adaptDisplayMode only recolours those that
 * stand.
 */
#include "Modules/Purchase/View/Cells/PLVMonthlyIntroduceCell.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"

#include <array>
#include <utility>

namespace pelio {
namespace {

struct Privilege {
    const char* title;
    const char* icon;
    const char* anchor;
};

// The index is the privilege's type, so the order must match PLVMonthlyIntroduceButtonType. A
// raised kTypeCount needs a new entry here too, since the array would otherwise end in null
// pointers.
constexpr std::array<Privilege, PLVMonthlyIntroduceButton::kTypeCount> kPrivileges{{
    {"StringMonthlyNewIntroduct0", "buy_month_free", "#linefree"},
    {"StringMonthlyNewIntroduct1", "buy_month_bookdiscount", "#discount"},
    {"StringMonthlyNewIntroduct2", "buy_month_bookhighpriority", "#new"},
    {"StringMonthlyNewIntroduct3", "buy_month_vipidentity", "#vip"},
}};

constexpr double kIconSize = 28;
constexpr double kIconToTitle = 4;
constexpr double kTitleHeight = 14;
constexpr double kButtonTop = 12;

bool known(int type) {
    return type >= 0 && type < PLVMonthlyIntroduceButton::kTypeCount;
}

} // namespace

PLVMonthlyIntroduceButton::PLVMonthlyIntroduceButton(const QRectF& frame, int type, Delegate buttonDelegate,
                                                     DisplayModePtr displayMode)
    : PLVPopSpringButton(frame), delegate(std::move(buttonDelegate)), m_type(type),
      m_displayMode(std::move(displayMode)) {
    // Centres icon and title as one block. At a height of 54 this is (54 - 28 - 4 - 14) / 2 = 4,
    // so the icon spans 4 to 32 and the title 36 to 50.
    const double top = (frame.height() - kIconSize - kIconToTitle - kTitleHeight) / 2;
    m_icon = add<ImageView>(QRectF((frame.width() - kIconSize) / 2, top, kIconSize, kIconSize));
    m_title = add<Label>(QRectF(0, top + kIconSize + kIconToTitle, frame.width(), kTitleHeight));
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_title->setMinimumScale(0.75);
    // Icon and title cover much of the button, so they let touches through to it.
    m_icon->setUserInteractionEnabled(false);
    m_title->setUserInteractionEnabled(false);
    // Fills the lists that configContentWithType reads; in the other order the button would stay
    // without title and icon.
    configDatas();
    configContentWithType(type);
    // A button laid by night is dimmed at once, as its row would dim it.
    if (m_displayMode)
        adaptDisplayMode(m_displayMode);
    setDimsWhenHighlighted(false);
    onClick([this] { clicked(); });
}

void PLVMonthlyIntroduceButton::configDatas() {
    // Clearing first keeps a repeated call from doubling the lists, whose indexes are the types.
    m_buttonTitles.clear();
    m_buttonIcons.clear();
    for (const Privilege& privilege : kPrivileges) {
        m_buttonTitles.append(localized(privilege.title));
        m_buttonIcons.append(privilege.icon);
    }
}

// An out-of-range type or an empty entry leaves the present title or icon in place; font and
// colour are set regardless.
void PLVMonthlyIntroduceButton::configContentWithType(int type) {
    if (type >= 0 && type < m_buttonTitles.size() && !m_buttonTitles[type].isEmpty())
        m_title->setText(m_buttonTitles[type]);
    m_title->setFont(appFont(12));
    if (m_displayMode)
        m_title->setTextColor(m_displayMode->getColor("batchNoticeText", 1));
    if (type >= 0 && type < m_buttonIcons.size() && !m_buttonIcons[type].isEmpty())
        m_icon->setImage(picture(m_buttonIcons[type]));
}

void PLVMonthlyIntroduceButton::clicked() {
    if (delegate)
        delegate(m_type);
}

// The type is checked before it indexes the table: 1 gives "#discount", while -1 or 4 gives an
// empty string.
QString PLVMonthlyIntroduceButton::pageAnchor(int type) {
    return known(type) ? QString(kPrivileges[type].anchor) : QString();
}

void PLVMonthlyIntroduceButton::adaptDisplayMode(const DisplayModePtr& mode) {
    m_title->setTextColor(mode->getColor("batchNoticeText", 1));
    m_icon->setAlpha(mode->isNight() ? 0.5 : 1);
}

// The button list is sized from m_buttonTypes, which must stay declared before it, as members are
// initialised in that order. The mode is copied to the base, not moved, because the body still
// needs it.
PLVMonthlyIntroduceCell::PLVMonthlyIntroduceCell(DisplayModePtr displayMode)
    : PLVBuyBaseCell(displayMode), m_buttonTypes{0, 1, 2, 3}, m_buttons(m_buttonTypes.size(), nullptr) {
    const double width = screenWidth();
    setHeight(kCellHeight);
    m_bgView = contentView()->add<View>(QRectF(0, 0, width, kCellHeight));
    m_bottomLineView = m_bgView->add<View>(QRectF(0, kCellHeight - sepLineWidth(), width, sepLineWidth()));
    cellType = buyReleatedCellType::monthBuy;
    // Must precede adaptDisplayMode, which calls into every button; the list holds null pointers
    // until this fills it.
    configSubViews();
    adaptDisplayMode(displayMode);
}

void PLVMonthlyIntroduceCell::updateCell() {
    cellType = buyReleatedCellType::monthBuy;
    configSubViews();
}

void PLVMonthlyIntroduceCell::configSubViews() {
    for (int position = 0; position < m_buttonTypes.size(); ++position)
        createSingleButtonWithType(position, m_buttonTypes[position]);
    setSelectionColor(Qt::transparent);
}

PLVMonthlyIntroduceButton* PLVMonthlyIntroduceCell::createSingleButtonWithType(int position, int type) {
    // Only the row's own places: the frame rule puts any other beside or beyond the screen.
    if (position < 0 || position >= m_buttonTypes.size())
        return nullptr;
    auto* button = m_bgView->add<PLVMonthlyIntroduceButton>(
        buttonFrame(position, screenWidth()), type, [this](int tapped) { buttonClickedWithType(tapped); },
        displayMode());
    button->setName(QString("monthly.privilege%1").arg(position));
    // The new button takes the slot before the old one is discarded, so the list never keeps a
    // pointer to a discarded button. On the first filling the slot is null and nothing is
    // discarded.
    if (PLVMonthlyIntroduceButton* before = std::exchange(m_buttons[position], button))
        before->discard();
    return button;
}

void PLVMonthlyIntroduceCell::buttonClickedWithType(int type) {
    if (delegate)
        delegate(type);
}

// On a screen 320 points wide the gap is (320 - 4 * 60) / 5 = 16, so the buttons start at 16, 92,
// 168 and 244, and the last ends at 304 with 16 to spare.
QRectF PLVMonthlyIntroduceCell::buttonFrame(int position, double screenWidth) {
    const double gap = (screenWidth - PLVMonthlyIntroduceButton::kTypeCount * PLVMonthlyIntroduceButton::kWidth) / 5;
    return QRectF(position * PLVMonthlyIntroduceButton::kWidth + (position + 1) * gap, kButtonTop,
                  PLVMonthlyIntroduceButton::kWidth, PLVMonthlyIntroduceButton::kHeight);
}

void PLVMonthlyIntroduceCell::adaptDisplayMode(const DisplayModePtr& mode) {
    setDisplayMode(mode);
    m_bgView->setBackgroundColor(mode->getColor("batchCellBackground", 1));
    setBackgroundColor(mode->getColor("batchViewBackground", 1));
    for (PLVMonthlyIntroduceButton* button : m_buttons)
        button->adaptDisplayMode(mode);
    m_bottomLineView->setBackgroundColor(mode->getColor("batchCellSepratorLine", 1));
    // The line is hidden by night, whatever colour it was just given.
    m_bottomLineView->setHidden(mode->isNight());
}

} // namespace pelio
