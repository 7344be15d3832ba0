/*
 * Fetches recommended titles for the current reader, packs them into rows and shows them as
 * coloured buttons, with a further button that asks for another set. Data runs from the reply to
 * entities, then to measured items, then to packed rows, and finally to a container view that
 * replaces the previous one. Items carry a position instead of the title itself, so the rows in
 * m_lines can be read only together with the m_datas they were measured from. A tap takes the same
 * position back to the entity and hands that to the delegate.
 */
#include "Modules/BookStore/Search/PLVTopRecommendController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/StyledText.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QJsonArray>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace pelio {
namespace {

// The vertical figures depend on each other and on the controller's kHeight. Three rows take 2 *
// 36 + 32 = 104, so from 16 they end at 120, above the line at 136, and 136 + 48 gives the full
// height of 184.
constexpr double kSideMargin = 15;
constexpr double kRowPitch = 36;
constexpr double kButtonHeight = 32;
constexpr double kTitlesTop = 16;
constexpr double kLineY = 136;
constexpr double kChangeAreaHeight = 48;
constexpr int kButtonGap = 4;
constexpr int kTitleSideInset = 8;
constexpr Duration kTitleFade = 280ms;
constexpr double kRowCascadeSeconds = 0.1;
constexpr Duration kOldTitlesLinger = 680ms;
constexpr Duration kSpinTurn = 618ms;
constexpr double kHiddenTitleScale = 0.8;

const QStringList kColors{"#70a7e3", "#f9708d", "#ffa473", "#71db83", "#ffc873", "#b392ea", "#e9adf3"};

// A new order on every call, even on several calls within one second.
QStringList shuffledColors() {
    static unsigned calls = 0;
    std::srand(static_cast<unsigned>(std::time(nullptr)) + calls++);
    QStringList colors = kColors;
    // A Fisher-Yates shuffle: each position from the last down to 1 swaps with one at or before
    // it, so the list stays a permutation and no colour is lost or doubled.
    for (qsizetype n = colors.size() - 1; n >= 1; --n)
        colors.swapItemsAt(n, std::rand() % (n + 1));
    return colors;
}

int rowWidth() {
    // Each measured title includes the gap to its right, but the last in a row needs none, so the
    // row is one gap wider than the visible area. On a screen 375 wide this gives 375 + 4 - 30 =
    // 349, while the container is 345.
    return static_cast<int>(screenWidth() + kButtonGap - 2 * kSideMargin);
}

// Shows or hides one title: it waits at its starting size, then grows from 0.8 as it fades in, or shrinks to 0.8 as
// it fades out.
void fadeTitle(View* title, bool show, Duration delay) {
    const double fromScale = show ? kHiddenTitleScale : 1;
    const double toScale = show ? 1 : kHiddenTitleScale;
    // Set before any animation starts, so that a title about to appear stays invisible during its
    // delay.
    title->setAlpha(show ? 0 : 1);
    title->setScale(fromScale);
    // Runs from a scale to the same scale, so it changes nothing visible and serves as a timer.
    // Its completion starts the real scale and fade together.
    title->addAnimation("delayAnim2", {.property = Property::Scale,
                                       .from = fromScale,
                                       .to = fromScale,
                                       .duration = delay,
                                       .completion = [title, show, fromScale, toScale](bool) {
                                           title->addAnimation("scaleAnim2", {.property = Property::Scale,
                                                                              .from = fromScale,
                                                                              .to = toScale,
                                                                              .duration = kTitleFade});
                                           title->addAnimation("alphaAnim2", {.property = Property::Alpha,
                                                                              .from = show ? 0.0 : 1.0,
                                                                              .to = show ? 1.0 : 0.0,
                                                                              .duration = kTitleFade});
                                       }});
}

// The titles of a container, one list for each row, left to right.
QList<QList<View*>> rowsOf(const View* container) {
    // The map sorts by y, which gives the rows from top to bottom. Grouping by an exact double
    // works because createNewNodes gives all titles of a row the same y value.
    QMap<double, QList<View*>> rows;
    for (View* title : container->subviews())
        rows[title->y()].append(title);
    return rows.values();
}

// Every row's cascade spans the same short time, whatever the number of its titles.
void fadeRow(const QList<View*>& row, bool show) {
    for (qsizetype j = 0; j < row.size(); ++j) {
        // Five titles start at 0, 25, 50, 75 and 100 ms. A single title starts at once, which also
        // avoids a division by zero.
        const double seconds = row.size() > 1 ? j * kRowCascadeSeconds / static_cast<double>(row.size() - 1) : 0;
        fadeTitle(row[j], show, Duration(static_cast<qint64>(std::lround(seconds * 1000))));
    }
}

} // namespace

PLVTopRecommendItemEntity PLVTopRecommendItemEntity::fromJson(const QJsonObject& object) {
    // The id goes through a variant because it may come as a number or as a string, and toString()
    // on a numeric JSON value gives an empty string. Missing fields become empty strings too.
    return {
        .author = object.value("author").toString(),
        .title = object.value("title").toString(),
        .bookid = object.value("bookid").toVariant().toString(),
        .tags = object.value("tags").toString(),
        .category = object.value("category").toString(),
    };
}

PLVTopRecommendRequst::PLVTopRecommendRequst() : PLVCustomRequest(PLVRequestBusinessType::Comment) {
    setShouldIgnoreFilters(true);
}

// The reader's id comes from the server, so it is escaped; ids made of digits read the same.
QString PLVTopRecommendRequst::requestUrl() const {
    return QString("/novel/i.php?do=is_payreco&id=%1&nums=%2&qtf=pelioApp&qtn=cpSearchSug_ios&platform=ios")
        .arg(urlEncoded(PLVUserManager::sharedInstance().userId()))
        .arg(kTitleCount);
}

std::optional<QList<PLVTopRecommendItemEntity>> PLVTopRecommendRequst::items() const {
    const auto reply = responseBusinessObject();
    // No list at all is a failure and gives nullopt, while an empty list is a valid result;
    // reloadWordsWithAnimation treats the two differently.
    if (!reply || !reply->value("data").isArray())
        return std::nullopt;
    QList<PLVTopRecommendItemEntity> items;
    // An entry that is not an object still yields an entity, with empty fields, so later entries
    // keep their positions. orderLines then passes over it for its empty title.
    for (const QJsonValue& item : reply->value("data").toArray())
        items.append(PLVTopRecommendItemEntity::fromJson(item.toObject()));
    return items;
}

QList<PLVTopRecmOrderLine> orderTopRecommendLines(const QList<PLVTopRecmItemEx>& items, int rowWidth) {
    QList<PLVTopRecmItemEx> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PLVTopRecmItemEx& a, const PLVTopRecmItemEx& b) {
        // Two units per position are added to the width, so a later title can go before a somewhat
        // wider early one: width 60 at position 10 counts 80 and precedes width 70 at position 0.
        // Equal sums keep reply order.
        return a.measureWidth + 2 * a.index > b.measureWidth + 2 * b.index;
    });

    QList<PLVTopRecmOrderLine> lines;
    for (const PLVTopRecmItemEx& item : sorted) {
        if (item.measureWidth > rowWidth)
            continue;
        // Looks for the row that would have the least room left, the later row winning a tie. With
        // rows of 100 and widths 60, 50, 40, 30 in reply order, 60 and 50 open two rows, 40 fills
        // the first exactly, and 30 joins the second, leaving 20.
        qsizetype best = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const int left = lines[i].curSpace - item.measureWidth;
            if (left >= 0 && (best < 0 || left <= lines[best].curSpace - item.measureWidth))
                best = i;
        }
        if (best < 0) {
            lines.append(PLVTopRecmOrderLine{.curSpace = rowWidth});
            best = lines.size() - 1;
        }
        // Taken after the append above, since growing the list can move its elements and leave an
        // earlier reference dangling.
        PLVTopRecmOrderLine& line = lines[best];
        line.curSpace -= item.measureWidth;
        line.minIndex = std::min(line.minIndex, item.index);
        line.itemArray.append(item);
    }

    // Must come before the cut to the maximum, which keeps the front of the list. Less spare room
    // wins, then more titles, then the row holding the earliest title.
    std::stable_sort(lines.begin(), lines.end(), [](const PLVTopRecmOrderLine& a, const PLVTopRecmOrderLine& b) {
        if (a.curSpace != b.curSpace)
            return a.curSpace < b.curSpace;
        if (a.itemArray.size() != b.itemArray.size())
            return a.itemArray.size() > b.itemArray.size();
        return a.minIndex < b.minIndex;
    });
    lines = lines.mid(0, kTopRecommendMaximumLines);
    for (PLVTopRecmOrderLine& line : lines)
        std::sort(line.itemArray.begin(), line.itemArray.end(),
                  [](const PLVTopRecmItemEx& a, const PLVTopRecmItemEx& b) { return a.index < b.index; });
    return lines;
}

// The delegate is held by reference, so it has to outlive this controller.
PLVTopRecommendController::PLVTopRecommendController(PLVTopRecommendDelegate& delegate) : m_delegate(delegate) {}

// Creates m_root and m_changeBtn, which reloadWordsWithAnimation uses without a null check, so the
// view must be loaded before the first reload.
void PLVTopRecommendController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    auto* root = new PLVSearchTagContainerView(QRectF(0, 0, screenWidth(), kHeight));
    m_root = root;
    view()->setFrame(root->frame());
    view()->addSubview(root);
    root->setName("store.hotwords");
    root->setBackgroundColor(Qt::white);
    root->touchedSpace = [this] { m_delegate.touchRecommendSpace(); };

    root->add<View>(QRectF(kSideMargin, kLineY, screenWidth() - 2 * kSideMargin, hairline()))
        ->setBackgroundColor(colorWithHex(0xf0f0f2));

    m_changeBtn = root->add<Button>();
    m_changeBtn->setName("store.hotwords.change");
    m_changeBtn->setTitle(localized("StringBookStoreSearchResultChange"));
    m_changeBtn->setFont(appFont(12));
    m_changeBtn->setTitleColor(colorWithHex(0x323232));
    m_changeBtn->setImage(picture("bookstore_icon_change"));
    m_changeBtn->setClipsToBounds(true);
    m_changeBtn->setContentInsets(QMarginsF(5, 5, 5, 5));
    m_changeBtn->setTitleInsets(QMarginsF(4, 0, 0, 0));
    // Measured after the title, font, picture and insets are set, because the size depends on
    // them.
    const QSizeF size = m_changeBtn->sizeThatFits({screenWidth(), kChangeAreaHeight});
    m_changeBtn->setFrame(QRectF((screenWidth() - size.width()) / 2,
                                 (kChangeAreaHeight - size.height()) / 2 + kLineY + hairline(), size.width(),
                                 size.height()));
    m_changeBtn->onClick([this] { pressChangeButton(); });
}

int PLVTopRecommendController::measureTitleWidth(const QString& title) {
    // A text 40.3 wide gives 41 + 16 + 4 = 61: rounded text, both side insets and the gap to the
    // next button. The font has to match the one in createNewNodes, or the titles would not fit
    // their buttons.
    return static_cast<int>(std::ceil(textSize(title, appFont(12)).width())) + 2 * kTitleSideInset + kButtonGap;
}

void PLVTopRecommendController::featchNewDataWithResult(
    std::function<void(std::optional<QList<PLVTopRecommendItemEntity>>)> result) {
    // Here the result is delivered before this function returns, so callers must finish their
    // preparations before calling.
    if (!PLVNetWorkManager::isReachable())
        return result(std::nullopt);
    auto request = std::make_shared<PLVTopRecommendRequst>();
    request->startWithCompletionBlockWithSuccess(
        this, [result](PLVBaseRequest& done) { result(static_cast<PLVTopRecommendRequst&>(done).items()); },
        [result](PLVBaseRequest&) { result(std::nullopt); });
}

QList<PLVTopRecmOrderLine> PLVTopRecommendController::orderLines(const QList<PLVTopRecommendItemEntity>& datas) const {
    QList<PLVTopRecmItemEx> items;
    for (qsizetype i = 0; i < datas.size(); ++i) {
        // The index is the position in the full reply, not among the titles kept. If the second of
        // three titles is empty, the items carry 0 and 2, which still point to the right entries
        // of the data.
        if (!datas[i].title.isEmpty())
            items.append({.index = static_cast<int>(i), .measureWidth = measureTitleWidth(datas[i].title)});
    }
    return orderTopRecommendLines(items, rowWidth());
}

void PLVTopRecommendController::reloadWordsWithAnimation(ReloadStyle style, std::function<void(bool)> complete) {
    // Disabled before the fetch, since the answer may come at once; the other order would leave
    // the button disabled for good. It also keeps a second tap from starting another fetch
    // meanwhile.
    m_changeBtn->setUserInteractionEnabled(false);
    featchNewDataWithResult([this, style, complete](std::optional<QList<PLVTopRecommendItemEntity>> datas) {
        m_changeBtn->setUserInteractionEnabled(true);
        // An empty list keeps the titles that show, and the entries they stand for.
        if (datas) {
            if (QList<PLVTopRecmOrderLine> lines = orderLines(*datas); !lines.isEmpty()) {
                // Both are replaced together, and only when at least one row came out, because the
                // rows hold positions in this very list.
                m_datas = *datas;
                m_lines = lines;
            }
        }
        // An empty list after an earlier success does not stop here: the kept titles are built
        // anew, with new colours, and the completion gets true.
        if (!datas || m_lines.isEmpty()) {
            if (complete)
                complete(false);
            return;
        }

        QPointer<View> old = m_allItemNode;
        m_allItemNode = createNewNodes();
        m_root->addSubview(m_allItemNode);
        if (style == ReloadStyle::CrossFade) {
            for (const QList<View*>& row : rowsOf(m_allItemNode))
                fadeRow(row, true);
            if (old) {
                for (const QList<View*>& row : rowsOf(old))
                    fadeRow(row, false);
                // The fading buttons hold positions in the previous data, which m_datas no longer
                // contains, so a tap on them could open a different book.
                old->setUserInteractionEnabled(false);
                // The slowest title ends after 100 ms of cascade and 280 ms of fade, so the old
                // container is still there until well after its last title has faded.
                after(kOldTitlesLinger, old, [old] { old->deleteLater(); });
            }
        } else if (old) {
            old->deleteLater();
        }
        if (complete)
            complete(true);
    });
}

// One button for each chosen title. Each row's spare room is shared out as inset, so the row fills the width, and no
// two neighbouring titles have the same colour, also from one row to the next.
View* PLVTopRecommendController::createNewNodes() {
    auto* container = new View(QRectF(kSideMargin, kTitlesTop, screenWidth() - 2 * kSideMargin,
                                      kRowPitch * (kTopRecommendMaximumLines - 1) + kButtonHeight));
    container->setName("store.hotwords.titles");
    m_palette = shuffledColors();
    m_previousColor.clear();
    double y = 0;
    for (const PLVTopRecmOrderLine& line : m_lines) {
        const qsizetype count = line.itemArray.size();
        // Half of each title's share goes to either side. With 30 to spare and three titles, pad
        // is 5 and each button grows by 10.
        const double pad = count > 0 && line.curSpace >= 1 ? line.curSpace * 0.5 / static_cast<double>(count) : 0;
        double x = 0;
        for (const PLVTopRecmItemEx& item : line.itemArray) {
            // A shuffle lasts seven titles. If the next one begins with the colour just used, the
            // loop below takes the colour after it, and the skipped one goes to the following
            // title. Refilling here guarantees that the loop finds a different colour.
            if (m_palette.isEmpty() || (m_palette.size() == 1 && m_palette.first() == m_previousColor))
                m_palette += shuffledColors();
            qsizetype pick = 0;
            while (m_palette.value(pick) == m_previousColor)
                ++pick;
            m_previousColor = m_palette.takeAt(pick);

            auto* button = container->add<Button>();
            button->setName("store.hotword");
            button->setTag(item.index);
            button->setTitle(m_datas[item.index].title);
            button->setFont(appFont(12));
            button->setTitleColor(colorWithHexString(m_previousColor));
            button->setBackgroundColor(colorWithHex(0xf9f9fb));
            button->setCornerRadius(3);
            button->setClipsToBounds(true);
            button->setContentInsets(QMarginsF(pad + kTitleSideInset, 9, pad + kTitleSideInset, 9));
            const double width = item.measureWidth - kButtonGap + 2 * pad;
            button->setFrame(QRectF(x, y, width, kButtonHeight));
            button->onClick([this, button, index = item.index] {
                playClickAnimation(button);
                pressItem(index);
            });
            // The measured width already contains the gap. From x = 0 with width 61 and pad 2.3,
            // the button is 61.6 wide and the next starts at 65, not 65.6. Rounding down keeps
            // starts whole and never pushes a row past its right edge.
            x = std::floor(x + item.measureWidth + 2 * pad);
        }
        y += kRowPitch;
    }
    return container;
}

void PLVTopRecommendController::pressItem(int index) {
    // A position outside the current data is ignored.
    if (index >= 0 && index < m_datas.size())
        m_delegate.clickRecommendItemForBook(m_datas[index]);
}

void PLVTopRecommendController::pressChangeButton() {
    playClickAnimation(m_changeBtn);
    // Leaves before the icon starts turning, as no completion would follow to stop it.
    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView();

    // The icon turns while the new set is on its way, and stops at the end of a whole turn.
    ImageView* icon = m_changeBtn->imageView();
    const qint64 started = Clock::uptime().count();
    icon->addAnimation("rotationIcon", {.property = Property::Rotation,
                                        .from = 0,
                                        .to = 2 * M_PI,
                                        .duration = kSpinTurn,
                                        .curve = Curve::Linear,
                                        .repeatCount = kRepeatForever});
    reloadWordsWithAnimation(ReloadStyle::CrossFade, [icon, started](bool ok) {
        if (ok)
            reportClick(20005, Stat::Click_BookStore_Search_ChangeHotWordsClick, Stat::PageView_BookStore);
        // An answer after 1500 ms is 264 ms into the third turn, so the icon runs 354 ms more and
        // stops at 1854 = 3 * 618. This happens on failure as well, or the icon would turn
        // forever.
        const qint64 intoTurn = (Clock::uptime().count() - started) % kSpinTurn.count();
        const Duration left = intoTurn > 1 ? kSpinTurn - Duration(intoTurn) : 0ms;
        after(left, icon, [icon] { icon->removeAnimation("rotationIcon"); });
    });
}

} // namespace pelio
