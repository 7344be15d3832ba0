/*
 * Shows a picture question with its answer pictures and reports the answer that is tapped.
 * setDataForModel builds one button per answer, sets the number of pictures to wait for and starts
 * the loads. Each load that ends raises the success or the failure count, and once the two
 * together equal the expected number the sheet is either taken away or offers a retry. A retry
 * clears both counts before it loads everything again.
 */
#include "Modules/Partner/View/PLVVerifyCodeView.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Partner/PLVMiguUtil.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageLoader.h"
#include "Platform/Ui/Label.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QPainter>

namespace pelio {
namespace {

using namespace Qt::StringLiterals;

constexpr auto kLoading = "StringMiguQuestionPictureLoading";
constexpr auto kLoaded = "StringMiguQuestionPictureLoaded";
constexpr auto kFailed = "StringMiguQuestionPictureFailed";
constexpr double kRowGap = 20;
constexpr double kVeilAlpha = 0.5;
// The chosen answer is framed in the accent colour as well as unveiled, which alone is hard to see on pale pictures.
constexpr double kChosenBorder = 2;
constexpr double kChosenCorner = 4;

// The picture in the middle of a clear canvas of the box's proportions, so that a button's background, which fills
// its box, shows the picture whole and undistorted whatever shape the partner sends it in.
QImage fittedInto(const QImage& picture, QSizeF box) {
    // Without this check an empty box or a null picture would lead to a division by zero below.
    if (picture.isNull() || box.isEmpty())
        return picture;
    const double boxRatio = box.width() / box.height();
    const double pictureRatio = static_cast<double>(picture.width()) / picture.height();
    // The canvas only ever grows in one direction. For the 102 by 32 box (ratio 3.1875), a 100 by
    // 50 picture gets a canvas of 159 by 50 and is drawn 29.5 from the left; a picture wider than
    // the box's ratio gets clear bands above and below instead.
    const QSize canvasSize = pictureRatio < boxRatio ? QSize(qRound(picture.height() * boxRatio), picture.height())
                                                     : QSize(picture.width(), qRound(picture.width() / boxRatio));
    if (canvasSize == picture.size())
        return picture;
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the bands would show garbage without this fill.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(
        QPointF((canvasSize.width() - picture.width()) / 2.0, (canvasSize.height() - picture.height()) / 2.0), picture);
    return canvas;
}

} // namespace

// Starts out veiled and unframed, the look that setSelect(false) gives. Both overlays refuse
// touches, so that a tap on the picture reaches the button itself.
PLVAnswerButton::PLVAnswerButton(const QRectF& frame) : PLVPopSpringButton(frame) {
    m_coverView = add<View>(bounds());
    m_coverView->setBackgroundColor(withAlpha(Qt::white, kVeilAlpha));
    m_coverView->setUserInteractionEnabled(false);
    m_chosenFrame = add<View>(bounds());
    m_chosenFrame->setName("partner.question.chosen");
    m_chosenFrame->setBorder(kChosenBorder, kAccentColor);
    m_chosenFrame->setCornerRadius(kChosenCorner);
    m_chosenFrame->setUserInteractionEnabled(false);
    m_chosenFrame->setHidden(true);
}

void PLVAnswerButton::setSelect(bool selected) {
    setSelected(selected);
    m_coverView->setHidden(selected);
    m_chosenFrame->setHidden(!selected);
}

PLVVerifyCodeView::PLVVerifyCodeView(const QRectF& frame) : View(frame) {
    const double w = width();
    m_refreshNoticeLabel = add<Label>(QRectF(0, 8, w, 12), localized("StringMiguQuestionRefreshTip"), appFont(12),
                                      colorWithHex(0xb2b2b2), Qt::AlignCenter);

    m_questionView =
        add<PLVPopSpringButton>(QRectF((w - kQuestionSize.width()) / 2, m_refreshNoticeLabel->bottom() + kRowGap,
                                       kQuestionSize.width(), kQuestionSize.height()));
    m_questionView->setName("partner.question.picture");
    m_questionView->onClick([this] { refreshQuestion(); });

    m_answersView = add<View>(QRectF(0, m_questionView->bottom() + kRowGap, w, kAnswerSize.height()));

    // The sheet begins right under the hint line, which stays readable, and ends one gap below the
    // answers: the question spans 40 to 72, the answers 92 to 124, and the sheet 20 to 144.
    const double sheetTop = m_questionView->y() - kRowGap;
    m_loadingPicStatusView =
        add<PLVPopSpringButton>(QRectF(0, sheetTop, w, m_answersView->bottom() + kRowGap - sheetTop));
    m_loadingPicStatusView->setName("partner.question.sheet");
    m_loadingPicStatusView->setTitle(localized(kLoading));
    m_loadingPicStatusView->setTitleColor(kAccentColor);
    m_loadingPicStatusView->setFont(appFont(14));
    m_loadingPicStatusView->setBackgroundColor(Qt::white);
    m_loadingPicStatusView->onClick([this] { onLoadingPicStatusViewClick(); });
}

void PLVVerifyCodeView::setDataForModel(const PLVMiguVerifyCodeModel& model) {
    m_verifyModel = model;
    const QList<PLVMiguVerifyCodeAnswer>& answers = model.answerModelList;

    // The row is centred in whole points. At a width of 320 with four answers, 320 - 140 - 15
    // leaves 165, so the first button stands at 82 and the next ones at 122, 162 and 202.
    const auto whole = static_cast<qint64>(width());
    const auto count = static_cast<qint64>(answers.size());
    const qint64 step = static_cast<qint64>(kAnswerSize.width() + kAnswerGap);
    const qint64 first =
        (whole - static_cast<qint64>(kAnswerSize.width()) * count - static_cast<qint64>(kAnswerGap) * (count - 1)) / 2;
    for (PLVAnswerButton* button : std::as_const(m_answerButtons))
        button->removeFromSuperview();
    m_answerButtons.clear();
    for (qint64 i = 0; i < count; ++i) {
        auto* button = m_answersView->add<PLVAnswerButton>(
            QRectF(static_cast<double>(first + step * i), 0, kAnswerSize.width(), kAnswerSize.height()));
        button->answer = answers[i];
        button->setName(QString("partner.question.answer%1").arg(i + 1));
        button->onClick([this, button] { answerButtonClick(button); });
        m_answerButtons.append(button);
    }
    // The question picture counts along with the answers. The number must be set before loading
    // starts, because a refused address is counted as a failure at once, inside the call.
    m_picCount = count + 1;
    loadAllOrOfferRetry();
}

void PLVVerifyCodeView::loadAllOrOfferRetry() {
    // Without a network no load begins and no count moves, so checkLoadingPicStatus would not run;
    // the sheet is set directly here.
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView();
        // Nothing is loading, so the sheet says so and a tap on it tries again.
        m_loadStatus = PLVPicLoadStatus::Error;
        return setSheet(localized(kFailed), true);
    }
    refreshQuestion();
    refreshAnswers();
}

void PLVVerifyCodeView::refreshQuestionAndSnswers() {
    loadAllOrOfferRetry();
}

std::optional<QUrl> PLVVerifyCodeView::getMiguUrl(const QString& path) {
    return PLVMiguUtil::partnerLink(path);
}

// The QPointer turns null when the chosen button is deleted, and then there is no answer, just as
// before the first tap.
std::optional<PLVMiguVerifyCodeAnswer> PLVVerifyCodeView::selectAnswer() const {
    return m_selectButton ? m_selectButton->answer : std::nullopt;
}

void PLVVerifyCodeView::refreshQuestion() {
    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView();
    if (!m_verifyModel || m_verifyModel->verifyCodePicUrl.isEmpty())
        return;
    const std::optional<QUrl> address = getMiguUrl(m_verifyModel->verifyCodePicUrl);
    // A refused address counts as a failed picture; otherwise the total would stay one short and
    // the sheet would go on saying that it loads.
    if (!address)
        return pictureLoadFinished(true);
    ImageLoader::sharedInstance().loadFresh(address->toString(), m_questionView, [this](const QImage& image) {
        if (!image.isNull())
            m_questionView->setBackgroundImage(fittedInto(image, kQuestionSize));
        pictureLoadFinished(image.isNull());
    });
}

void PLVVerifyCodeView::refreshAnswers() {
    for (PLVAnswerButton* button : std::as_const(m_answerButtons)) {
        if (!button->answer || button->answer->PicUrl.isEmpty())
            continue;
        const std::optional<QUrl> address = getMiguUrl(button->answer->PicUrl);
        if (!address) {
            pictureLoadFinished(true);
            continue;
        }
        // The lambda keeps its own copy of the button pointer, so each picture lands on its own
        // button in whatever order the loads end.
        ImageLoader::sharedInstance().load(address->toString(), button, [this, button](const QImage& image) {
            if (!image.isNull())
                button->setBackgroundImage(fittedInto(image, kAnswerSize));
            pictureLoadFinished(image.isNull());
        });
    }
}

void PLVVerifyCodeView::pictureLoadFinished(bool failed) {
    // The conditional yields the counter itself, not a copy, so exactly one of the two goes up for
    // each load that ends.
    ++(failed ? m_failureCount : m_successCount);
    checkLoadingPicStatus();
}

// Without a value for shown only the title changes, and a sheet that is hidden or visible stays
// so.
void PLVVerifyCodeView::setSheet(const QString& title, std::optional<bool> shown) {
    m_loadingPicStatusView->setTitle(title);
    if (shown)
        m_loadingPicStatusView->setHidden(!*shown);
}

// With four answers five pictures are awaited. Five successes hide the sheet, four successes and
// one failure show it with the retry title, and after only three results the state is still
// Loading.
void PLVVerifyCodeView::checkLoadingPicStatus() {
    const qint64 done = m_successCount + m_failureCount;
    if (m_picCount != 0 && done > 0 && done == m_picCount) {
        if (m_successCount >= m_picCount) {
            m_loadStatus = PLVPicLoadStatus::Success;
            return setSheet(localized(kLoaded), false);
        }
        if (m_failureCount > 0) {
            m_loadStatus = PLVPicLoadStatus::Error;
            return setSheet(localized(kFailed), true);
        }
        return setSheet(m_loadingPicStatusView->title(), false);
    }
    m_loadStatus = PLVPicLoadStatus::Loading;
    setSheet(localized(kLoading), std::nullopt);
}

// Only the Error state starts a retry. A tap while loading just brings a notice, so the same
// pictures are not requested twice.
void PLVVerifyCodeView::onLoadingPicStatusViewClick() {
    if (m_loadStatus == PLVPicLoadStatus::Loading)
        return PLVToastManager::showNoticeToastWithName("StringMiguQuestionPictureStillLoading", PLVToastMark::Error);
    if (m_loadStatus != PLVPicLoadStatus::Error)
        return;
    // Both counts have to go back to zero. Left at four and one, the first reload would make six,
    // and the total could not equal five again.
    m_successCount = 0;
    m_failureCount = 0;
    m_loadStatus = PLVPicLoadStatus::Loading;
    setSheet(localized(kLoading), std::nullopt);
    // This comes last because it may set the state straight back to Error when there is no
    // network.
    loadAllOrOfferRetry();
}

// The choice is exclusive: every button is updated, so the earlier one gets its veil back. Tapping
// the chosen button again reports its answer again.
void PLVVerifyCodeView::answerButtonClick(PLVAnswerButton* button) {
    m_selectButton = button;
    for (PLVAnswerButton* each : std::as_const(m_answerButtons))
        each->setSelect(each == button);
    if (button->answer && m_selectAnswerBlock)
        m_selectAnswerBlock(*button->answer);
}

} // namespace pelio
