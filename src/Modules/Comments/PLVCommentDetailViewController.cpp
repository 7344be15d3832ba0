/*
 * Shows one comment's thread as a web page with a native reply bar and sends the reader's replies.
 * callClickReplyComment chooses the target and fills the request data; sendReplyComment then
 * checks length, network and login, and passes a Reply snapshot through the key request and the
 * reply request to handleReplyRequest. Unsent text is kept per target in m_tempComments until that
 * target's reply is stored. Apart from this, m_state decides where the bar and the emoji board
 * sit; it is changed through setState before views move, because the keyboard handlers read it.
 */
#include "Modules/Comments/PLVCommentDetailViewController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Comments/PLVEmojiBoardView.h"
#include "Modules/Comments/PLVEmojiTextView.h"
#include "Modules/Comments/PLVStoreCommentKeyRequest.h"
#include "Modules/Comments/PLVStoreCommentRequests.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Keyboard.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QJsonDocument>

namespace pelio {
namespace {

constexpr double kBoardTopStrip = 32;
constexpr Duration kSlide = 250ms;
// A reply needs more than this many units.
constexpr int kShortestReply = 1;

// Ids come as texts, or now and then as numbers.
QString textOf(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

// An empty value leaves the key as it was: it neither removes an existing entry nor overwrites it.
void setIfPresent(QJsonObject& object, const char* key, const QString& value) {
    if (!value.isEmpty())
        object[key] = value;
}

} // namespace

PLVCommentDetailViewController::PLVCommentDetailViewController(const QString& url) : m_url(url) {}

void PLVCommentDetailViewController::viewDidLoad() {
    PLVWebViewController::viewDidLoad();
    showTitleView(localized("StringBookCommentListTitleText"), WebViewOption::History);
    const double width = view()->width();
    const double height = view()->height();
    // The frame puts the top row at the bottom of the screen and the rest below it. The bar is not
    // added to the view yet; loadBottomView does that when the first target is known.
    m_bottomView =
        new PLVCommentInputView(QRectF(0, height - PLVCommentInputView::kTopViewHeight, width,
                                       PLVCommentInputView::kTopViewHeight + PLVCommentInputView::kBottomViewHeight),
                                this);
    // Gives the bar an owner, so it is freed with this page even if it never reaches the screen.
    m_bottomView->setParent(this);

    // The board starts just below the visible area and is slid up when it is wanted.
    m_emojiView =
        view()->add<PLVEmojiBoardView>(QRectF(0, height, width, PLVEmojiBoardView::kBoardHeight), kBoardTopStrip);
    m_emojiView->setBackgroundColor(colorWithHex(0xf9f9f9));
    // The delete key works at any length; an emoji goes in while the text leaves room for it.
    m_emojiView->emojiDidSelected([this](PLVEmojiBoardView&, const PLVEmojiItem& item) {
        if (item.deleteBtn ||
            PLVCommentInputView::isMaxAcceptableTextLength(m_bottomView->textViewRealyString().size()))
            m_bottomView->inputTextView()->insertEmoji(item);
    });
    QObject::connect(webView(), &WebView::willBeginDragging, this, [this] {
        if (m_state != InputState::Hidden)
            bottomViewToBottom();
    });
    loadWebViewWithUrlString(m_url);
}

void PLVCommentDetailViewController::viewWillAppear(bool animated) {
    PLVWebViewController::viewWillAppear(animated);
    // Observers still in place mean that the page did not disappear in between. Connecting again
    // would run each keyboard handler twice.
    if (!m_keyboardObservers.isEmpty())
        return;
    Keyboard& keyboard = Keyboard::shared();
    m_keyboardObservers = {
        QObject::connect(&keyboard, &Keyboard::willShow, this,
                         [this](double height) {
                             // The height is stored first because keyBoardShowing places the bar
                             // with it.
                             m_keyboardWillHeight = height;
                             keyBoardShowing();
                         }),
        QObject::connect(&keyboard, &Keyboard::didShow, this,
                         [this](double height) { webView()->setBottomInset(height); }),
        QObject::connect(&keyboard, &Keyboard::willHide, this,
                         [this] {
                             // While the emoji board replaces the keyboard the state is already
                             // Emoji, so the inset and the bar are left to the board. In the
                             // Keyboard state the keyboard was closed by something else, and the
                             // whole input folds with it.
                             if (m_state != InputState::Emoji)
                                 webView()->setBottomInset(0);
                             if (m_state == InputState::Keyboard)
                                 bottomViewToBottom();
                         }),
    };
    m_emojiView->setY(view()->height());
}

void PLVCommentDetailViewController::viewDidDisappear(bool animated) {
    PLVWebViewController::viewDidDisappear(animated);
    // The exchange empties the member while handing over its connections, so the next
    // viewWillAppear connects anew.
    for (const QMetaObject::Connection& observer : std::exchange(m_keyboardObservers, {}))
        QObject::disconnect(observer);
    endPageView(Stat::PageView_BookComments);
}

void PLVCommentDetailViewController::webViewLoadingSuccess(bool succeeded) {
    PLVWebViewController::webViewLoadingSuccess(succeeded);
    // After a load the next call of callClickReplyComment is taken as the page naming its opening
    // comment, not as a tap by the reader.
    m_isFirstShow = true;
}

void PLVCommentDetailViewController::loadBottomView() {
    // A reload sets m_isFirstShow again and leads back here. The bar is then already in place, and
    // the page must not be shortened a second time.
    if (m_bottomView->superview())
        return;
    webView()->setFrame(webView()->frame().adjusted(0, 0, 0, -PLVCommentInputView::kTopViewHeight));
    view()->addSubview(m_bottomView);
    m_bottomView->placeRowBottomAt(view()->height());
}

// --- Whom the reply goes to ---

void PLVCommentDetailViewController::callClickReplyComment(const QJsonObject& item) {
    // Whatever the bar holds is kept for the target it leaves, restored text and all.
    if (!m_clickCommentMsgId.isEmpty())
        m_tempComments[m_clickCommentMsgId] = m_bottomView->textViewRealyString();
    // Must run before updateClickReplyInfo, which reads the root flag and the root id set here.
    configRequestDataWithDict(item);

    // The opening comment becomes the target without a click record and without raising the
    // keyboard.
    if (m_isFirstShow) {
        loadBottomView();
        m_bottomView->updateReplyTip(localized("StringBookCommentDetailInputTip"), false);
        m_isFirstShow = false;
        m_clickCommentMsgId = textOf(item, "mid");
        return;
    }
    updateClickReplyInfo(item);
    m_bottomView->inputTextView()->beginEditing();
}

void PLVCommentDetailViewController::configRequestDataWithDict(const QJsonObject& item) {
    QJsonObject info = item;
    // An item with replied_mid is itself a reply; one without it is the root comment, whose ids
    // are remembered for the replies that follow. After root 10, a tap on reply 25 gives
    // replied_mid 25 and root_mid 10. If no root came before, the root ids are empty and are left
    // out.
    if (item.contains("replied_mid")) {
        m_isReplyRootComment = false;
        setIfPresent(info, "replied_mid", textOf(item, "mid"));
        setIfPresent(info, "replied_cmt_uid", textOf(item, "cmt_uid"));
        setIfPresent(info, "replied_acct_uid", textOf(item, "acct_uid"));
    } else {
        m_isReplyRootComment = true;
        m_rootAcctUid = textOf(item, "acct_uid");
        m_rootCmtUid = textOf(item, "cmt_uid");
        m_rootMid = textOf(item, "mid");
    }
    setIfPresent(info, "root_acct_uid", m_rootAcctUid);
    setIfPresent(info, "root_cmt_uid", m_rootCmtUid);
    setIfPresent(info, "root_mid", m_rootMid);
    m_requestInfoDict = info;
}

void PLVCommentDetailViewController::updateClickReplyInfo(const QJsonObject& item) {
    reportClickThenEvent(180002, Stat::Click_BookComments_ReplyComment, Stat::PageView_BookComments);
    m_clickCommentMsgId = textOf(item, "mid");
    const QString kept = m_tempComments.value(m_clickCommentMsgId);
    // Called for an empty value too, so that text typed for the previous target does not stay in
    // the bar.
    m_bottomView->updateReplyTip(kept, true);
    if (!kept.isEmpty())
        return;
    const bool isRoot = m_isReplyRootComment && m_clickCommentMsgId == m_rootMid;
    m_bottomView->updateReplyTip(isRoot ? localized("StringBookCommentReplyRootUser") : textOf(item, "cmt_name"),
                                 false);
}

// --- Sending ---

void PLVCommentDetailViewController::sendReplyComment() {
    if (m_bottomView->isRequesting())
        return;
    // From here on each way out has to reach endAttempt. With the flag left set, later taps on
    // send would return at the check above.
    m_bottomView->setRequesting(true);
    reportClickThenEvent(180003, Stat::Click_BookComments_SendReplyComment, Stat::PageView_BookComments);

    // A reply of one unit is refused and one of two passes. The size counts UTF-16 units, so a
    // single character outside the basic plane counts as two.
    if (m_bottomView->textViewRealyString().size() <= kShortestReply) {
        PLVToastManager::showNoticeToastWithName("StringBookCommentReplyLimitCharactorsTip", PLVToastMark::Error,
                                                 view());
        bottomViewToBottom();
        return endAttempt();
    }
    // Unlike the case above, the input stays open here, so the reader can send the same text again
    // once the network is back.
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView(view());
        reportClickThenEvent(180005, Stat::Click_BookComments_ReplyCommentFaild, Stat::PageView_BookComments);
        return endAttempt();
    }
    bottomViewToBottom();
    auto& users = PLVUserManager::sharedInstance();
    if (!users.isLogin())
        PLVToastManager::showNoticeToastWithName("StringCommentNeedLogin", PLVToastMark::Error);
    // The callback has to run for a cancelled login and for another account as well, because it is
    // what ends the attempt in those cases.
    users.autoCheckLoginOpt(LoginGateOption::ReportOtherUser | LoginGateOption::ReportCancel |
                                LoginGateOption::RequireAccount,
                            this, [this](LoginGateOutcome outcome) {
                                if (outcome != LoginGateOutcome::SameUser)
                                    return endAttempt();
                                // The target is copied into the Reply because the reader can tap
                                // another comment while the two requests run. The text is read
                                // after the login check, so it is what the bar holds at that
                                // moment.
                                Reply reply{m_requestInfoDict, m_rootMid, m_clickCommentMsgId, m_isReplyRootComment};
                                reply.info["text"] = m_bottomView->textViewRealyString();
                                replyCommentKeyRequest(reply);
                            });
}

void PLVCommentDetailViewController::endAttempt() {
    m_bottomView->setRequesting(false);
    m_bottomView->updateSendState();
}

// The reply did not go out, or its answer says nothing usable: the reader hears so and the text stays.
void PLVCommentDetailViewController::failedAttempt() {
    reportClickThenEvent(180005, Stat::Click_BookComments_ReplyCommentFaild, Stat::PageView_BookComments);
    PLVToastManager::showNoticeToastWithName("StringReplyCommentFailure", PLVToastMark::Error);
    endAttempt();
}

// The key must be stored before the reply request starts, so that request is made inside this
// one's success block. An answer without a usable key ends the attempt like a network failure.
void PLVCommentDetailViewController::replyCommentKeyRequest(const Reply& reply) {
    std::make_shared<PLVStoreCommentKeyRequest>()->startWithCompletionBlockWithSuccess(
        this,
        [this, reply](PLVBaseRequest& request) {
            if (CommentKey::storeFromReply(request.responseBusinessObject().value_or(QJsonObject()), true))
                replayCommentRequest(reply);
            else
                failedAttempt();
        },
        [this](PLVBaseRequest&) { failedAttempt(); });
}

void PLVCommentDetailViewController::replayCommentRequest(const Reply& reply) {
    auto request = std::make_shared<PLVStoreCommentMakeReplayRequest>(reply.info);
    request->setRootMid(reply.rootMid);
    request->updateCommentType(reply.isReplyRootComment);
    request->startWithCompletionBlockWithSuccess(
        this,
        [this, reply](PLVBaseRequest& answered) {
            // Ends the attempt before the answer is handled, because a refused login can call
            // sendReplyComment again, and that returns at once while the flag is set.
            endAttempt();
            handleReplyRequest(answered.responseBusinessObject().value_or(QJsonObject()), reply);
        },
        [this](PLVBaseRequest&) { failedAttempt(); });
}

void PLVCommentDetailViewController::handleReplyRequest(const QJsonObject& answer, const Reply& reply) {
    // A missing status reads as 0 and ends as a general failure below. Status 1 is a success
    // unless a code other than 200 comes with it, and -1 brings a reason in error_info.
    const int status = answer.value("status").toInt();
    const QJsonObject info = answer.value("info").toObject();
    // Records the failure without touching the request flag, which is already cleared here. An
    // empty toast name records it silently.
    const auto failed = [](const QString& toast) {
        reportClickThenEvent(180005, Stat::Click_BookComments_ReplyCommentFaild, Stat::PageView_BookComments);
        if (!toast.isEmpty())
            PLVToastManager::showNoticeToastWithName(toast, PLVToastMark::Error);
    };
    // Only a reply the server stored counts, and only its own target's text goes.
    if (status == 1 && info.contains("code") && info.value("code").toString() != "200")
        return failed("StringReplyCommentFailure");
    if (status == 1) {
        reportClickThenEvent(180004, Stat::Click_BookComments_ReplyCommentSuccess, Stat::PageView_BookComments);
        PLVToastManager::showNoticeToastWithName("StringReplyCommentSuccess", PLVToastMark::Success);
        commentDetailAddTempReply(answer, reply);
        m_tempComments.remove(reply.targetMid);
        // If the reply went to 25 and the reader has since moved to 30, the kept text of 25 is
        // dropped but the bar, which now holds the text for 30, is not cleared.
        if (m_clickCommentMsgId == reply.targetMid) {
            m_bottomView->updateReplyTip({}, true);
            m_bottomView->resetInputViewFrame();
        }
        bottomViewToBottom();
        return;
    }
    if (status != -1)
        return failed("StringReplyCommentFailure");

    const QJsonValue error = answer.value("error_info");
    // A reason that is not an object gives an empty code, which falls through to the general
    // failure.
    const QString code = error.isObject() ? error.toObject().value("code").toString() : QString();
    if (code == CommentRefusal::kLoginInvalid) {
        // No toast here, since a new login check follows. If the same user comes back, the whole
        // attempt starts again from the text still in the bar, with a new key.
        failed({});
        PLVUserManager::sharedInstance().autoCheckLoginOpt(
            LoginGateOption::IdentityFailed | LoginGateOption::RequireAccount, this, [this](LoginGateOutcome outcome) {
                if (outcome == LoginGateOutcome::SameUser)
                    sendReplyComment();
            });
        return;
    }
    if (code == CommentRefusal::kOverMaximum)
        return failed("StringSendCommentOverMax");
    if (code == CommentRefusal::kTooFast)
        return failed("StringSendCommentFastly");
    failed("StringReplyCommentFailure");
}

// Builds the entry that the page shows at once: the text is the one sent, the new ids come from
// the answer, and the target's id and name come from the request. A reply to 25 stored as 31 has
// mid 31 and replied_mid 25.
void PLVCommentDetailViewController::commentDetailAddTempReply(const QJsonObject& answer, const Reply& reply) {
    const QJsonObject info = answer.value("info").toObject();
    const PLVUserModel& user = PLVUserManager::sharedInstance().user();
    QJsonObject shown{{"text", reply.info.value("text")}};
    setIfPresent(shown, "cmt_name", user.nickName);
    setIfPresent(shown, "mid", textOf(info, "mid"));
    setIfPresent(shown, "cmt_uid", textOf(info, "cmt_uid"));
    setIfPresent(shown, "replied_mid", textOf(reply.info, "mid"));
    setIfPresent(shown, "replied_cmt_name", textOf(reply.info, "cmt_name"));
    setIfPresent(shown, "cmt_photo", user.figureURL);
    // The text is written off the main thread; the page hears of it back on the main thread, if still open.
    Queue::background().run(
        [shown] { return QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact)); }, this,
        [this](const QString& json) { stateCallback("bookstore.bookCover().addTempReply(" + json + ");"); });
}

// --- Keyboard and emoji board ---

void PLVCommentDetailViewController::optionButtonClick(bool emojiWanted) {
    // No state is set for the keyboard here; its willShow handler does that once the keyboard
    // really comes.
    if (emojiWanted)
        showEmojiBoard();
    else
        m_bottomView->inputTextView()->beginEditing();
}

// The switch shows the keyboard's icon exactly while the board is up, so that one tap always gives the other one.
void PLVCommentDetailViewController::setState(InputState state) {
    m_state = state;
    m_bottomView->optionButton()->setSelected(state == InputState::Emoji);
}

void PLVCommentDetailViewController::keyBoardShowing() {
    setState(InputState::Keyboard);
    updateBottomViewPlace();
}

void PLVCommentDetailViewController::showEmojiBoard() {
    const bool wasHidden = m_state == InputState::Hidden;
    // The state changes before editing ends. Otherwise the keyboard's willHide handler would still
    // see Keyboard and fold the bar to the bottom.
    setState(InputState::Emoji);
    if (!wasHidden)
        view()->endEditing();
    emojiKeyBoardShow(true);
    updateBottomViewPlace();
}

// The board's shown place is always the bottom of the screen, whatever an earlier slide left behind.
void PLVCommentDetailViewController::emojiKeyBoardShow(bool show) {
    const double screen = view()->height();
    if (!show) {
        m_emojiView->setY(screen);
        return;
    }
    view()->bringSubviewToFront(m_emojiView);
    m_emojiView->setY(screen);
    animate(
        kSlide, [this, screen] { m_emojiView->setY(screen - PLVEmojiBoardView::kBoardHeight); }, this,
        [this](bool) {
            // The reader may have closed the board or gone back to the keyboard during the slide;
            // setting the inset then would shorten the page for a board that is no longer up.
            if (m_state == InputState::Emoji)
                webView()->setBottomInset(PLVEmojiBoardView::kBoardHeight);
        });
}

void PLVCommentDetailViewController::bottomViewToBottom() {
    // Hidden is set before editing ends, so the willHide handler does not call this method again
    // from within itself.
    setState(InputState::Hidden);
    view()->endEditing();
    emojiKeyBoardShow(false);
    // The page's inset shortens the page itself rather than adding room under its end, so once nothing covers its
    // lower part it gets its whole height back; kept, it left the replies under a blank band that took no scrolling.
    webView()->setBottomInset(0);
    updateBottomViewPlace();
}

void PLVCommentDetailViewController::updateBottomViewPlace() {
    const double screen = view()->height();
    // The bar's row rests on whatever covers the lower part of the screen: with a height of 800
    // and a keyboard of 300 its bottom is at 500, and with nothing up it is at 800.
    double rowBottom = screen;
    if (m_state == InputState::Keyboard) {
        view()->bringSubviewToFront(m_emojiView);
        // A board that reaches higher than the keyboard is lowered to the keyboard's top edge,
        // from 480 to 500 for example, so that it does not show above it. A board already lower
        // stays where it is.
        if (m_emojiView->y() < screen - m_keyboardWillHeight)
            animate(
                kSlide, [this, screen] { m_emojiView->setY(screen - m_keyboardWillHeight); }, this);
        rowBottom = screen - m_keyboardWillHeight;
    } else if (m_state == InputState::Emoji) {
        // The same height that emojiKeyBoardShow slides the board to, so the row ends exactly
        // where the board begins.
        rowBottom = screen - PLVEmojiBoardView::kBoardHeight;
    }
    // The keyboard state can change before the first target has brought the bar on screen; there
    // is nothing to move then.
    if (m_bottomView->superview())
        animate(
            kSlide, [this, rowBottom] { m_bottomView->placeRowBottomAt(rowBottom); }, this);
}

} // namespace pelio
