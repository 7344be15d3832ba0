#include "Modules/Comments/PLVStoreCommentViewController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/Comments/PLVEmojiBoardView.h"
#include "Modules/Comments/PLVEmojiTextView.h"
#include "Modules/Comments/PLVStarScoreView.h"
#include "Modules/Comments/PLVStoreCommentKeyRequest.h"
#include "Modules/Comments/PLVStoreCommentRequests.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Base/PLVUIView.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Toast/PLVToastManager.h"
#include "Shared/Views/PLVCustomNavbarView.h"

namespace pelio {
namespace {

const QString kDraftText = "storeCommentStorageComment";
const QString kDraftScore = "storeCommentStorageScore";

// Each reader's draft waits under keys of its own, through log-outs and logins of others, and no other reader ever
// finds it. Without a user there is no draft to keep.
struct DraftKeys {
    QString text;
    QString score;
};

std::optional<DraftKeys> draftKeysOf(const QString& userId) {
    if (userId.isEmpty())
        return std::nullopt;
    return DraftKeys{kDraftText + u'/' + userId, kDraftScore + u'/' + userId};
}
constexpr double kPanelHeight = 240;
constexpr double kStarRowWidth = 180;
constexpr double kStarRowHeight = 60;
constexpr double kTextTop = 15;
constexpr double kTextHeight = 124;
constexpr double kCounterHeight = 12;
constexpr double kTopMaskHeight = 24;
constexpr double kMargin = 15;
// Below this many characters left the counter shows.
constexpr int kCounterShownFrom = 10;
// Room for the count of a review cut back at the most the view takes ("-800") before its reason.
constexpr double kCounterReasonOffset = 36;
constexpr Duration kFinishDelay = 500ms;
constexpr double kIconSize = 24;
constexpr double kSwitchWidth = 32;
constexpr double kSwitchHeight = 40;
// The board's own bar strip, under which its pages start.
constexpr double kBoardTopStrip = 40;
constexpr Duration kBoardSlide = 300ms;

// Small phones give the panel and its text less height, so that the emoji board leaves the panel's edge in sight.
double heightReduction(double screenHeight) {
    if (screenHeight <= 480)
        return 62;
    return screenHeight == 568 ? 10 : 0;
}

// A touch that no control takes, anywhere on the screen, puts the keyboard away.
class TouchEndsEditingView : public PLVUIView {
public:
    using PLVUIView::PLVUIView;

    void touchBegan(const Touch& touch) override {
        endEditing();
        PLVUIView::touchBegan(touch);
    }
};

QString textOf(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

} // namespace

PLVStoreCommentViewController::PLVStoreCommentViewController(const QJsonObject& book)
    : m_requestBookTitle(textOf(book, "bookName")), m_requestBookAuthor(textOf(book, "author")) {}

void PLVStoreCommentViewController::loadView() {
    setView(new TouchEndsEditingView(screenBounds()));
}

void PLVStoreCommentViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    const double width = view()->width();
    view()->setBackgroundColor(colorWithHex(0xf9f9fb));

    PLVCustomNavbarItem send{.itemTitleName = localized("StringCommonConfirmation"),
                             .itemTitleColor = themeColor("AppCommonThemeColor", 1),
                             .itemAction = [this] { sendComments(); }};
    m_titleview = view()->add<PLVCustomNavbarView>(localized("StringBookCommentListBottomMakeComment"),
                                                   PLVCustomNavbarItem::back([this] { back(true); }), send);

    const double reduction = heightReduction(view()->height());
    const double panelHeight = kPanelHeight - reduction;
    auto* panel = view()->add<View>(QRectF(0, kNavigationBarHeight, width, panelHeight));
    panel->setBackgroundColor(Qt::white);
    m_starScoreView =
        panel->add<PLVStarScoreView>(QRectF((width - kStarRowWidth) / 2, 0, kStarRowWidth, kStarRowHeight));
    m_starScoreView->setName("comment.stars");
    auto* line = panel->add<View>(QRectF(0, kStarRowHeight + 1, width, hairline()));
    line->setBackgroundColor(colorWithHex(0xe2e2e2));

    m_textView =
        panel->add<PLVEmojiTextView>(QRectF(0, line->frame().bottom() + kTextTop, width, kTextHeight - reduction));
    m_textView->setName("comment.text");
    m_textView->setFont(appFont(16));
    m_textView->setTextColor(colorWithHex(0x333333));
    m_textView->setTextInsets({8, 0, 8, 0});
    m_textView->setPlaceholder(localized("StringStoreCommentViewControllerTextViewTip"));
    m_textView->setPlaceholderColor(colorWithHex(0xcccccc));
    // Typed text that would pass the most the view takes is refused whole.
    m_textView->shouldChange = [](const TextChange& change) {
        return characterCount(change.result) <= kMaximumWordCount;
    };
    connect(m_textView, &TextInput::textEdited, this, [this] { textChanged(); });
    // The keyboard coming up sends the board away.
    connect(m_textView, &TextInput::didBeginEditing, this, [this] {
        m_iconButton->setSelected(false);
        showEmojiBoard(false);
    });

    // Text scrolled up fades out under the line instead of being cut by it.
    panel->add<ImageView>(QRectF(0, line->frame().bottom() + 1, width, kTopMaskHeight),
                          picture("storecomment_textview_top_mask"));

    const QRectF icon(width - kMargin - kIconSize, panelHeight - kMargin - kIconSize, kIconSize, kIconSize);
    m_iconButton = panel->add<Button>(icon);
    m_iconButton->setImage(picture("comment_icon_board"));
    m_iconButton->setImage(picture("comment_word_board"), ControlState::Selected);
    m_iconButton->setUserInteractionEnabled(false);
    auto* iconSwitch = panel->add<Button>(
        QRectF(width - kMargin - kSwitchWidth, m_textView->frame().bottom() + 1, kSwitchWidth, kSwitchHeight));
    iconSwitch->setName("comment.emojiSwitch");
    iconSwitch->onClick([this] { iconButtonClicked(); });

    m_writeWordCount = panel->add<Label>(QRectF(kMargin, icon.center().y() - kCounterHeight / 2, 50, kCounterHeight),
                                         QString(), appFont(12), colorWithHex(0xcccccc));
    m_writeWordCount->setName("comment.counter");
    m_writeWordCount->setHidden(true);
    // Past the limit the red count alone does not say why the review cannot go out, nor what it counts.
    const double reasonLeft = kMargin + kCounterReasonOffset;
    m_overLimitReason = panel->add<Label>(
        QRectF(reasonLeft, m_writeWordCount->frame().top(), icon.left() - kMargin - reasonLeft, kCounterHeight),
        localized("StringCommentLengthLimit").arg(kLimitWordCount), appFont(12), colorWithHex(0xf30034));
    m_overLimitReason->setName("comment.overLimit");
    m_overLimitReason->setHidden(true);
    auto* bottomLine = view()->add<View>(QRectF(0, panel->frame().bottom() + 1, width, hairline()));
    bottomLine->setBackgroundColor(colorWithHex(0xe2e2e2));

    m_emojiView = view()->add<PLVEmojiBoardView>(QRectF(0, view()->height(), width, PLVEmojiBoardView::kBoardHeight),
                                                 kBoardTopStrip);
    m_emojiView->setBackgroundColor(colorWithHex(0xf9f9f9));
    m_emojiView->setHidden(true);
    m_emojiView->emojiDidSelected(
        [this](PLVEmojiBoardView&, const PLVEmojiItem& item) { m_textView->insertEmoji(item); });

    m_draftOwner = PLVUserManager::sharedInstance().userId();
    const std::optional<DraftKeys> keys = draftKeysOf(m_draftOwner);
    const QVariant draft = keys ? UserDefaults::value(keys->text) : QVariant();
    m_textView->setEmojiText(draft.typeId() == QMetaType::QString ? draft.toString() : QString());
    m_starScoreView->updateStarScore(keys ? UserDefaults::value(keys->score).toInt() : 0);
    writeCountTip();
    updateSendState();
    m_textView->beginEditing();
}

void PLVStoreCommentViewController::viewWillDisappear(bool animated) {
    PLVUIViewController::viewWillDisappear(animated);
    // However the screen is left, by its back button or by a swipe, the draft stays; a sent review leaves none.
    if (!m_wasSent)
        storeDraft();
}

void PLVStoreCommentViewController::iconButtonClicked() {
    m_iconButton->setSelected(!m_iconButton->isSelected());
    if (m_iconButton->isSelected()) {
        view()->endEditing();
        showEmojiBoard(true);
        reportClick(180007, Stat::Click_BookComments_ChangeEmoji, Stat::PageView_BookComments);
    } else {
        m_textView->beginEditing();
        reportClick(180008, Stat::Click_BookComments_ChangeKeyboard, Stat::PageView_BookComments);
    }
}

// Shown, the board stands at the bottom of the screen; hidden, just below it. Its place never depends on where an
// earlier slide left it.
void PLVStoreCommentViewController::showEmojiBoard(bool shown) {
    const double top = view()->height() - (shown ? PLVEmojiBoardView::kBoardHeight : 0);
    if (shown) {
        m_emojiView->setHidden(false);
        view()->bringSubviewToFront(m_emojiView);
    }
    animate(
        kBoardSlide, [this, top] { m_emojiView->setY(top); }, this,
        [this](bool) {
            if (!m_iconButton->isSelected())
                m_emojiView->setHidden(true);
        });
}

// Under the reader who opened the screen, whoever is logged in by the time it goes.
void PLVStoreCommentViewController::storeDraft() {
    if (const std::optional<DraftKeys> keys = draftKeysOf(m_draftOwner)) {
        UserDefaults::setValue(keys->text, m_textView->emojiText());
        UserDefaults::setValue(keys->score, m_starScoreView->currentIndex());
    }
}

void PLVStoreCommentViewController::removeDraft(const QString& userId) {
    if (const std::optional<DraftKeys> keys = draftKeysOf(userId)) {
        UserDefaults::remove(keys->text);
        UserDefaults::remove(keys->score);
    }
}

void PLVStoreCommentViewController::textChanged() {
    const qsizetype before = m_textView->emojiText().size();
    m_textView->updateMaxInput(kMaximumWordCount);
    // A paste longer than the view takes loses its end, and the reader hears of it: the count alone would not say.
    if (m_textView->emojiText().size() < before) {
        PLVToastManager::showNoticeToastWithMsg(localized("StringCommentPasteCut").arg(kMaximumWordCount),
                                                PLVToastMark::Error, view());
    }
    writeCountTip();
    updateSendState();
}

void PLVStoreCommentViewController::writeCountTip() {
    const int left = kLimitWordCount - characterCount(m_textView->text());
    // At the very most the view takes the counter keeps on counting down.
    m_writeWordCount->setHidden(left > kCounterShownFrom);
    m_writeWordCount->setText(QString::number(left));
    m_writeWordCount->setTextColor(colorWithHex(left < 0 ? 0xf30034 : 0xcccccc));
    m_overLimitReason->setHidden(left >= 0);
}

void PLVStoreCommentViewController::updateSendState() {
    const int count = characterCount(m_textView->text());
    const bool enabled = count >= kMinimumWordCount && count <= kLimitWordCount;
    m_titleview->setRightItemEnabled(enabled);
}

void PLVStoreCommentViewController::failed(const QString& toast) {
    if (!toast.isEmpty())
        PLVToastManager::showNoticeToastWithName(toast, PLVToastMark::Error, view());
    reportClickThenEvent(180011, Stat::Click_BookComments_SendCommentFaild, Stat::PageView_BookComments);
    finishAttempt();
}

void PLVStoreCommentViewController::sendComments() {
    if (m_isSending)
        return;
    reportClickThenEvent(180009, Stat::Click_BookComments_SendComment, Stat::PageView_BookComments);
    if (!PLVNetWorkManager::isReachable()) {
        reportClickThenEvent(180011, Stat::Click_BookComments_SendCommentFaild, Stat::PageView_BookComments);
        return PLVToastManager::showNotReachableErrorToastInView(view());
    }
    m_isSending = true;
    m_hasRefetchedKey = false;
    if (CommentKey::stored().isEmpty())
        sendCommentKeyRequest();
    else
        sendCommentRequest();
}

void PLVStoreCommentViewController::sendCommentKeyRequest() {
    std::make_shared<PLVStoreCommentKeyRequest>()->startWithCompletionBlockWithSuccess(
        this,
        [this](PLVBaseRequest& request) {
            // A key reply that gives no usable key is a failure the reader hears of, like a lost one.
            if (CommentKey::storeFromReply(request.responseBusinessObject().value_or(QJsonObject()), false))
                sendCommentRequest();
            else
                failed("StringSendCommentFaiulure");
        },
        [this](PLVBaseRequest&) { failed("StringSendCommentFaiulure"); });
}

void PLVStoreCommentViewController::sendCommentRequest() {
    m_requestContent = m_textView->emojiText();
    m_requestScore = QString::number(m_starScoreView->currentIndex());
    if (m_requestBookTitle.isEmpty() || m_requestBookAuthor.isEmpty())
        return finishAttempt();
    std::make_shared<PLVStoreCommentMakeCommentRequest>(m_requestBookTitle, m_requestBookAuthor, m_requestContent,
                                                        m_requestScore)
        ->startWithCompletionBlockWithSuccess(
            this,
            [this](PLVBaseRequest& request) { handleAnswer(request.responseBusinessObject().value_or(QJsonObject())); },
            [this](PLVBaseRequest&) {
                PLVToastManager::showNoticeToastWithName("StringSendCommentFaiulure", PLVToastMark::Error, view());
                finishAttempt();
            });
}

void PLVStoreCommentViewController::handleAnswer(const QJsonObject& answer) {
    const auto fail = [this](const QString& key) {
        PLVToastManager::showNoticeToastWithName(key, PLVToastMark::Error, view());
        finishAttempt();
    };
    const QJsonObject info = answer.value("info").toObject();
    if (answer.value("status").toInt() == 1) {
        if (info.value("code").toString() != "200")
            return fail("StringSendCommentFaiulure");
        reportClickThenEvent(180010, Stat::Click_BookComments_SendCommentSuccess, Stat::PageView_BookComments);
        m_wasSent = true;
        removeDraft(m_draftOwner);
        // Only this screen closes, and only while it is on top.
        if (NavigationController* navigation = navigationController();
            navigation && navigation->topViewController() == this)
            navigation->popViewController(true);
        // The opener hears of the review even when the screen is gone by then.
        after(kFinishDelay, processOwner(),
              [finish = m_sendfinishBlock, info, score = m_requestScore, content = m_requestContent] {
                  if (finish)
                      finish(info, score, content);
              });
        return;
    }

    reportClickThenEvent(180011, Stat::Click_BookComments_SendCommentFaild, Stat::PageView_BookComments);
    const QString code = answer.value("error_info").toObject().value("code").toString();
    if (code == CommentRefusal::kKeyRefused && !m_hasRefetchedKey) {
        m_hasRefetchedKey = true;
        return sendCommentKeyRequest();
    }
    if (code == CommentRefusal::kLoginInvalid) {
        finishAttempt();
        PLVUserManager::sharedInstance().autoCheckLoginOpt(
            LoginGateOption::IdentityFailed | LoginGateOption::RequireAccount, this, [this](LoginGateOutcome outcome) {
                if (outcome == LoginGateOutcome::SameUser)
                    sendComments();
            });
        return;
    }
    if (code == CommentRefusal::kOverMaximum)
        return fail("StringSendCommentOverMax");
    if (code == CommentRefusal::kTooFast)
        return fail("StringSendCommentFastly");
    fail("StringSendCommentFaiulure");
}

void PLVStoreCommentViewController::finishAttempt() {
    m_isSending = false;
}

} // namespace pelio
