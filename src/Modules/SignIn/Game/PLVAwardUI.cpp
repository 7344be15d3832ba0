/*
 * Draws the awards page over the sign-in scene: a carousel of cards with one action button that
 * changes with the card in the middle. A card builds its picture, stamps and two lines of text
 * from its own row of data, and static rules turn the day difference, prize type and gain type
 * into a caption and an action. The page places the cards one card width apart, scrolls to the
 * first award that is not past, and looks up the card again when scrolling comes to rest. The
 * scroll position is thus the shared state: the button, the share link and the addresses to open
 * all derive from it. Taps on the button go on to the delegate, which may be null.
 */
#include "Modules/SignIn/Game/PLVAwardUI.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Modules/SignIn/Game/SignInFonts.h"
#include "Modules/SignIn/Game/SignInShareLink.h"
#include "Modules/SignIn/Manager/PLVSignInPlantManager.h"
#include "Platform/System/Files.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageLoader.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Scene/Director.h"
#include "Platform/Ui/Scene/ScrollingNode.h"

#include <QBuffer>
#include <QDir>

#include <cmath>

namespace pelio {

using namespace scene;

namespace {

const QColor kCaption(0x6a, 0x7c, 0x89);
const QColor kDays(0xf6, 0xed, 0xe0);
constexpr double kWindowWidth = 264;

QImage texture(const QString& name) {
    return TextureCache::shared().image(name);
}

// The pictures carry the action's sign, so the buttons need no title in any language.
ButtonNode* makeActionButton(const QString& image) {
    return new ButtonNode(texture(image));
}

} // namespace

QString signInPrizeImagePath(const QString& imageUrl) {
    return PLVSignInPlantManager::prizeImagePath(imageUrl);
}

// --- One card ---

PLVAwardItem::PLVAwardItem(const PLVAwardItemUIData& data, std::function<void(PLVAwardItem*)> pressed)
    : ColorNode(QColor(255, 0, 0, 0), {kWidth, kHeight}), m_data(data) {
    m_background = add(new ButtonNode(texture("awardback")), 20);
    // The card does not act on a tap itself; it hands itself to the page, which knows the cards'
    // order and the scroll position.
    m_background->onClick([this, pressed] { pressed(this); });
    const double bw = m_background->width();
    const double bh = m_background->height();
    // Half the picture's height below the top puts its upper edge level with the card's: a picture
    // 100 high is centred at kHeight - 50. The room left underneath holds the two lines of text.
    m_background->setPosition(72, kHeight - bh / 2);
    const double bx = m_background->x();
    const double by = m_background->y();

    const QString& imageUrl = data.awardEntity.imgUrl;
    // A picture stored earlier is used straight away and needs no download. An award without an
    // address skips the lookup and keeps the built-in picture for its type.
    const QImage stored =
        imageUrl.isEmpty() ? QImage() : TextureCache::shared().optionalImage(signInPrizeImagePath(imageUrl));
    if (!stored.isNull()) {
        // Downloaded pictures are shown at half size, built-in ones at full size. Both places that
        // show a downloaded file must use the same 0.5, or a card would change size the next time
        // the page opens.
        setAwardImage(stored, 0.5);
    } else {
        // The built-in picture goes in before the download starts, so the card has something to
        // show meanwhile.
        setAwardImage(texture(getAwardImageName(data.awardType)), 1);
        if (!imageUrl.isEmpty()) {
            // A failed download keeps the built-in picture; a card that is gone hears nothing.
            const QString path = signInPrizeImagePath(imageUrl);
            ImageLoader::sharedInstance().load(imageUrl, this, [this, path](const QImage& image) {
                if (image.isNull())
                    return;
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                // The format has to be named, since a buffer has no file name from which Qt could
                // tell it.
                image.save(&buffer, "PNG");
                QDir().mkpath(QFileInfo(path).absolutePath());
                // The new picture is shown from the saved file, so without that file the built-in
                // one stays and a later card tries the download again.
                if (!writeFileAtomically(path, bytes))
                    return;
                QImage file(path);
                // A ratio of 1 keeps a density taken from the file or its name from adding to the
                // 0.5 scale.
                file.setDevicePixelRatio(1);
                setAwardImage(file, 0.5);
            });
        }
    }

    // The stamps are tabs tucked under the card's top-right corner; only their ends show beside it.
    m_hadTake = add(Sprite::create("hadget"), 10);
    m_hadTake->setPosition(bx + bw / 2 - 20, by + bh / 2 - 30);
    // The state holds a single value, so at most one of the two stamps is visible. For the
    // remaining states both stay hidden.
    m_hadTake->setVisible(data.state == PLVAwardItemUIData::Received);
    m_waitTake = add(Sprite::create("waitingget"), 10);
    m_waitTake->setPosition(bx + bw / 2 - 5, by + bh / 2 - 15);
    m_waitTake->setVisible(data.state == PLVAwardItemUIData::Waiting);

    // One line each, shrunk to fit, so that both stay inside the carousel's window.
    m_nameLabel = add(new TextNode(data.awardName, signInDisplayFont(14), {kWidth - 8, 20}, Qt::AlignHCenter), 20);
    m_nameLabel->setTextColor(kDays);
    // The name starts 15 below the picture: a label 20 high has its centre 25 under the picture's
    // edge. The second line is placed from this label, so moving one moves both.
    m_nameLabel->setPosition(72, by - bh / 2 - 15 - m_nameLabel->height() / 2);
    // The prize and gain types are text here, and toInt turns text that is no number into 0.
    const QString line = getNoticeText(data.awardIndex.diffDay, data.awardEntity.prizeType.toInt(),
                                       data.awardEntity.gainType.toInt() == PLVWardListEntity::Date,
                                       data.awardEntity.condition, data.awardIndex.realCondition);
    m_timeLabel = add(new TextNode(line, signInDisplayFont(12), {kWidth - 6, 17}, Qt::AlignHCenter), 20);
    m_timeLabel->setTextColor(kCaption);
    m_timeLabel->setPosition(72, m_nameLabel->y() - m_nameLabel->height() / 2 - 9);
    setName("signin.award.card");
}

// Replaces the picture, first taking out the old one, so a finished download does not lie on top
// of the built-in picture. The new sprite belongs to the background and is centred on it.
void PLVAwardItem::setAwardImage(const QImage& image, double scale) {
    if (m_awardImage)
        m_awardImage->removeFromParent();
    m_awardImage = m_background->add(new Sprite(image));
    m_awardImage->setScale(scale);
    m_awardImage->setPosition(m_background->width() / 2, m_background->height() / 2);
}

QString PLVAwardItem::getAwardImageName(int awardType) {
    switch (awardType) {
    case PLVAwardItemUIData::Beans:
        return "award_shudou";
    case PLVAwardItemUIData::Coupon:
        return "award_coupons";
    case PLVAwardItemUIData::Nutrient:
        return "award_magic";
    case PLVAwardItemUIData::Activity:
        return "award_activity";
    case PLVAwardItemUIData::BigAward:
        return "award_bigaward";
    default:
        return "calendar_gift_popup_magic";
    }
}

// The sign of diffDay selects the wording: above 0 the award is still to come, 0 means it is
// reached, -1 taken or open, -2 expired. Other values give an empty line. Prizes tied to a date
// name a day, the others a number of days.
QString PLVAwardItem::getNoticeText(qint64 diffDay, int prizeType, bool datePrize, const QString& condition,
                                    qint64 realCondition) {
    // English counts "1 day" apart from "2 days"; Chinese has one form for any count.
    const auto counted = [](const char* key, const QString& days) {
        // The days come as text, so the singular is chosen by comparing with "1": that takes the
        // key with "One" appended, while "2" keeps the plain key.
        return localized(QString(key) + (days == "1" ? "One" : "")).arg(days);
    };
    // For a count of days, diffDay 3 gives the text for 3 more days. Once reached, the line names
    // the condition instead, for example 7 days.
    if (diffDay > 0)
        return datePrize ? localized("StringSigninAwardComeOnDay").arg(condition)
                         : counted("StringSigninAwardMoreDays", QString::number(diffDay));
    if (diffDay == 0)
        return datePrize ? localized("StringSigninAwardTakeToday") : counted("StringSigninAwardDaysReached", condition);
    if (diffDay == -1) {
        // For -1 the prize type decides: an activity is announced as open, normal and big awards
        // as taken. A type that is none of these gets no text.
        if (isActiveAward(prizeType))
            return localized("StringSigninAwardActivityOpen");
        if (isNormalAward(prizeType) || isBigAward(prizeType))
            return datePrize ? localized("StringSigninAwardDayTaken").arg(condition)
                             : localized("StringSigninAwardDaysTaken").arg(condition);
        return {};
    }
    if (diffDay == -2) {
        if (!datePrize)
            return localized("StringSigninAwardDaysExpired").arg(condition);
        return isActiveAward(prizeType) ? localized("StringSigninAwardDayActivityOver").arg(condition)
                                        : localized("StringSigninAwardDayExpired").arg(realCondition);
    }
    return {};
}

// The tests run from special to general, and the first match wins. A diffDay of 3 gives a disabled
// Take; 0 gives an enabled Take for AddUp but a disabled one for Date; -1 gives Join, Share or
// Detail by prize type. Whatever matches nothing, such as 0 with an unknown gain type, ends as
// Share.
AwardAction PLVAwardItem::getBtnType(qint64 diffDay, int prizeType, int gainType) {
    if (diffDay == -1 && isActiveAward(prizeType))
        return AwardAction::Join;
    if (diffDay == -1 && isNormalAward(prizeType))
        return AwardAction::Share;
    if (diffDay == -1 && isBigAward(prizeType))
        return AwardAction::Detail;
    if (diffDay == -2 || diffDay > 0)
        return AwardAction::TakeDisabled;
    if (diffDay == 0 && gainType == PLVWardListEntity::AddUp)
        return AwardAction::Take;
    if (diffDay == 0 && gainType == PLVWardListEntity::Date)
        return AwardAction::TakeDisabled;
    return AwardAction::Share;
}

// --- The page ---

PLVAwardUI::PLVAwardUI(QSizeF size, SignInAwardDelegate* delegate, qint64 signInDays, int today,
                       const QList<PLVAwardItemUIData>& awards)
    : ButtonNode(imageWithColor(QColor(0, 0, 0, 153), size)), m_delegate(delegate), m_signInDays(signInDays),
      m_today(today), m_awardDatas(awards) {
    setName("signin.award.page");
    setPreferredSize(size);
    setPosition(size.width() / 2, size.height() / 2);
    // Its own tap does nothing: it only keeps touches from the scene under it.
    onClick([] {});

    m_background = add(Sprite::create("awardbackground"));
    m_background->setPosition(size.width() / 2, size.height() / 2 + 10);
    const double bgW = m_background->width();
    const double bgH = m_background->height();

    auto* close = m_background->add(new ButtonNode(texture("close_cartoon")), 30);
    close->setName("signin.award.close");
    close->setPosition(bgW - 20, bgH - 20);
    close->onClick([this] { removeFromParent(); });

    m_captionLabel =
        m_background->add(new TextNode(localized("StringSigninAwardDaysInARow"), signInDisplayFont(14)), 30);
    // The caption ends at its position and the count begins 2 further right, because one is
    // anchored on its right side and the other on its left. Texts of different length, as in
    // another language, therefore grow outwards and do not overlap.
    m_captionLabel->setAnchorPoint({1, 0.5});
    m_captionLabel->setPosition(bgW / 2 + 18, 122);
    m_captionLabel->setTextColor(kCaption);
    m_dayLabel = m_background->add(
        new TextNode(localized("StringSigninAwardDayCount").arg(signInDays), signInDisplayFont(14)), 30);
    m_dayLabel->setAnchorPoint({0, 0.5});
    m_dayLabel->setPosition(m_captionLabel->x() + 2, 122);
    m_dayLabel->setTextColor(kDays);

    m_shareBtn = makeActionButton("awardshare");
    m_takeBtn = makeActionButton("awardget");
    // The same button serves an award that can be taken and one that cannot; this picture marks
    // the second case.
    m_takeBtn->setBackground(State::Disabled, texture("awardget_disabled"));
    m_joinBtn = makeActionButton("awardjoin");
    m_detailBtn = makeActionButton("awarddetail");
    const std::pair<ButtonNode*, void (PLVAwardUI::*)()> buttons[] = {{m_shareBtn, &PLVAwardUI::pressShare},
                                                                      {m_takeBtn, &PLVAwardUI::pressTake},
                                                                      {m_joinBtn, &PLVAwardUI::pressJoin},
                                                                      {m_detailBtn, &PLVAwardUI::pressDetail}};
    // Names are matched to the buttons by position, so this list must keep the order and the
    // length of the table above.
    const char* names[] = {"signin.award.share", "signin.award.take", "signin.award.join", "signin.award.detail"};
    int index = 0;
    for (const auto& [button, action] : buttons) {
        m_background->addChild(button, 30);
        // All four buttons share one spot and start hidden. updateCurLocationState later shows at
        // most one, so they do not cover each other.
        button->setPosition(bgW / 2, 50);
        button->setVisible(false);
        button->setName(names[index++]);
        // The init capture makes a plain copy of the structured binding, which a lambda cannot
        // capture by name before C++20.
        button->onClick([this, action = action] { (this->*action)(); });
    }

    auto* window = m_background->add(new ClippingNode({kWindowWidth, PLVAwardItem::kHeight}), 30);
    window->setAnchorPoint({0.5, 0.5});
    window->setPosition(bgW / 2, bgH / 2 + 45);
    // The scroller is one card wide, not as wide as the window, so that one page equals one card.
    // Its offset of half the remaining width centres the resting card in the window.
    m_scroller = window->add(new ScrollingNode({PLVAwardItem::kWidth, PLVAwardItem::kHeight}), 100);
    m_scroller->setAnchorPoint({0, 0});
    m_scroller->setPosition((kWindowWidth - PLVAwardItem::kWidth) / 2, 0);
    m_scroller->setName("MainScrollView");
    m_scroller->didEndDragging = [] {
        reportClick(150048, Stat::Click_SignIn_ScrollAction, Stat::PageView_Server_SignIn);
    };
    // Remembers where the movement stood when it began to slow down, for comparison with the place
    // where it ends.
    m_scroller->willBeginDecelerating = [this] { m_lastContentOffset = scrollPosition(); };
    // The button follows the card that comes to rest in the middle, however it got there.
    m_scroller->didEndDecelerating = [this] {
        const double position = scrollPosition();
        // Coming to rest at the same or a greater position gives -1, a smaller one gives 1: from
        // 100 to 200 is -1.
        m_scrollDirection = position >= m_lastContentOffset ? -1 : 1;
        m_lastContentOffset = position;
        updateCurLocationState();
    };

    // These calls come last because they use the scroller and all four buttons. The cards must
    // exist before one can be scrolled to, and the button depends on the final position.
    refreshUI_contentview();
    scrollToNearestAward();
    updateCurLocationState();
}

void PLVAwardUI::refreshUI_contentview() {
    Node* content = m_scroller->container();
    content->removeAllChildren();
    // The list holds plain pointers to the cards just removed, so it is emptied together with the
    // container.
    m_cards.clear();
    for (int i = 0; i < m_awardDatas.size(); ++i) {
        auto* card = content->add(new PLVAwardItem(m_awardDatas[i], [this](PLVAwardItem* item) { pressItem(item); }));
        card->setAnchorPoint({0.5, 0.5});
        // Card i is centred at i + 0.5 widths and so fills page i exactly: card 2 spans 2 to 3
        // widths. getItmeIndex relies on this spacing.
        card->setPosition(i * PLVAwardItem::kWidth + PLVAwardItem::kWidth / 2, PLVAwardItem::kHeight / 2);
        m_cards.append(card);
    }
    content->setContentSize({m_awardDatas.size() * PLVAwardItem::kWidth, PLVAwardItem::kHeight});
    updateCurLocationState();
}

// Takes the first award in list order with diffDay of 0 or more: for -1, -2, 0, 3 that is index 2.
// If all are past, the last card is chosen. An empty list gives -1, which is raised to 0 before
// scrolling.
void PLVAwardUI::scrollToNearestAward() {
    int index = static_cast<int>(m_awardDatas.size()) - 1;
    for (int i = 0; i < m_awardDatas.size(); ++i)
        if (m_awardDatas[i].awardIndex.diffDay >= 0) {
            index = i;
            break;
        }
    m_scroller->scrollToPage(std::max(0, index), false);
    updateCurLocationState();
}

double PLVAwardUI::scrollPosition() const {
    // The offset becomes negative as the content moves left; the sign is turned so that positions
    // grow with the card index.
    return -m_scroller->contentOffset();
}

int PLVAwardUI::getItmeIndex(double x) const {
    // A page's own position may come out a hair below its multiple of the width.
    constexpr double kSlack = 1e-6;
    // Cuts off towards zero, so a position of 1.5 widths still belongs to card 1, and a pull to
    // half a width before the first card gives 0. With the slack, 1.9999999 widths counts as card
    // 2.
    return static_cast<int>(std::trunc(x / m_scroller->width() + kSlack));
}

PLVAwardItem* PLVAwardUI::getCurAwardItem() const {
    const int index = getItmeIndex(scrollPosition());
    // Null when there are no cards or the position lies outside them, so callers have to check.
    return index >= 0 && index < m_cards.size() ? m_cards[index] : nullptr;
}

ButtonNode* PLVAwardUI::actionButton(AwardAction action) const {
    switch (action) {
    case AwardAction::Take:
    case AwardAction::TakeDisabled:
        return m_takeBtn;
    case AwardAction::Share:
        return m_shareBtn;
    case AwardAction::Join:
        return m_joinBtn;
    case AwardAction::Detail:
        return m_detailBtn;
    default:
        return nullptr;
    }
}

void PLVAwardUI::updateCurLocationState() {
    PLVAwardItem* card = getCurAwardItem();
    // With no card in the middle the buttons keep their state, which for an empty list means
    // hidden, as the constructor left them.
    if (!card)
        return;
    for (ButtonNode* button : {m_shareBtn, m_takeBtn, m_joinBtn, m_detailBtn}) {
        button->setVisible(false);
        button->setEnabled(false);
    }
    const PLVAwardItemUIData& data = card->itemData();
    const AwardAction action = PLVAwardItem::getBtnType(data.awardIndex.diffDay, data.awardEntity.prizeType.toInt(),
                                                        data.awardEntity.gainType.toInt());
    if (ButtonNode* button = actionButton(action)) {
        button->setVisible(true);
        // Take and its disabled form lead to the same button, so it is this line that tells them
        // apart.
        button->setEnabled(action != AwardAction::TakeDisabled);
    }
}

void PLVAwardUI::pressItem(PLVAwardItem* item) {
    const qsizetype index = m_cards.indexOf(item);
    const int current = getItmeIndex(scrollPosition());
    // Only a direct neighbour of the middle card reacts, and the page then scrolls to it. The test
    // for index >= 0 matters at the first card: an unknown item has index -1, which would
    // otherwise pass as the neighbour left of card 0.
    if (index >= 0 && (index == current + 1 || index == current - 1))
        m_scroller->scrollToPage(static_cast<int>(index), true);
}

QString PLVAwardUI::shareUrlString() const {
    PLVAwardItem* card = getCurAwardItem();
    if (!card)
        return {};
    return signInShareLink(card->itemData().awardEntity);
}

void PLVAwardUI::pressShare() {
    reportClick(150047, Stat::Click_SignIn_ShareBtn, Stat::PageView_Server_SignIn);
    // The link belongs to the card in the middle at the moment of the tap and is empty if there is
    // none.
    if (m_delegate)
        m_delegate->share(Director::shared().snapshot(), shareUrlString());
}

void PLVAwardUI::pressTake() {
    reportClick(150045, Stat::Click_SignIn_GetBtn, Stat::PageView_Server_SignIn);
    // No award is passed along, unlike for joining and details, so the delegate has to know by
    // itself what is to be taken.
    if (m_delegate)
        m_delegate->take();
}

void PLVAwardUI::pressJoin() {
    reportClick(150046, Stat::Click_SignIn_JoinActiveBtn, Stat::PageView_Server_SignIn);
    PLVAwardItem* card = getCurAwardItem();
    // An award without an address, or no card in the middle, leaves the tap without effect beyond
    // the reported click.
    if (m_delegate && card && !card->itemData().awardEntity.url.isEmpty())
        m_delegate->join(card->itemData().awardEntity.url);
}

void PLVAwardUI::pressDetail() {
    PLVAwardItem* card = getCurAwardItem();
    // Opens under the same conditions as joining: a delegate, a card in the middle and an address
    // on its award.
    if (m_delegate && card && !card->itemData().awardEntity.url.isEmpty())
        m_delegate->detail(card->itemData().awardEntity.url);
}

} // namespace pelio
