#pragma once

#include "CommonLibs/Partner/PartnerModels.h"
#include "Shared/Pop/PLVPopSpringButton.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace pelio {

class Label;

// Where the pictures of a question stand.
enum class PLVPicLoadStatus : quint8 { Loading = 0, Error = 1, Success = 2 };

// One answer picture of a question, under a pale veil until it is the chosen one.
class PLVAnswerButton : public PLVPopSpringButton {
public:
    explicit PLVAnswerButton(const QRectF& frame);

    std::optional<PLVMiguVerifyCodeAnswer> answer;
    View* coverView() const { return m_coverView; }
    View* chosenFrame() const { return m_chosenFrame; }
    // Lifts the veil and frames the picture while chosen.
    void setSelect(bool selected);

private:
    View* m_coverView;
    View* m_chosenFrame;
};

// The partner's picture question before a whole book is bought: a hint line, the question picture, a row of answer
// pictures, and a sheet over them while they load or after one failed. A tap on the question picture loads it again,
// a tap on the sheet after a failure loads them all again. Every picture lives on the partner host; the cookies of
// the partner session go with the question, which may change under the same address.
class PLVVerifyCodeView : public View {
public:
    static constexpr QSizeF kQuestionSize{102, 32};
    static constexpr QSizeF kAnswerSize{35, 32};
    static constexpr double kAnswerGap = 5;

    explicit PLVVerifyCodeView(const QRectF& frame);

    // Fills the view once and starts loading its pictures.
    void setDataForModel(const PLVMiguVerifyCodeModel& model);
    // The answer tapped last; nothing before a tap.
    std::optional<PLVMiguVerifyCodeAnswer> selectAnswer() const;
    void setSelectAnswerBlock(std::function<void(const PLVMiguVerifyCodeAnswer&)> block) {
        m_selectAnswerBlock = std::move(block);
    }

    void refreshQuestion();
    void refreshAnswers();
    void refreshQuestionAndSnswers();
    void checkLoadingPicStatus();
    void onLoadingPicStatusViewClick();
    void answerButtonClick(PLVAnswerButton* button);
    // The address of a picture path on the partner host; nothing for a path that would lead elsewhere.
    static std::optional<QUrl> getMiguUrl(const QString& path);

    PLVPicLoadStatus loadStatus() const { return m_loadStatus; }
    qint64 picCount() const { return m_picCount; }
    qint64 successCount() const { return m_successCount; }
    qint64 failureCount() const { return m_failureCount; }
    const QList<PLVAnswerButton*>& answerButtons() const { return m_answerButtons; }
    PLVPopSpringButton* questionView() const { return m_questionView; }
    PLVPopSpringButton* loadingPicStatusView() const { return m_loadingPicStatusView; }

private:
    void pictureLoadFinished(bool failed);
    // Starts every load when the network is there; otherwise the sheet offers to try again.
    void loadAllOrOfferRetry();
    void setSheet(const QString& title, std::optional<bool> shown);

    Label* m_refreshNoticeLabel;
    PLVPopSpringButton* m_questionView;
    View* m_answersView;
    PLVPopSpringButton* m_loadingPicStatusView;
    QList<PLVAnswerButton*> m_answerButtons;
    QPointer<PLVAnswerButton> m_selectButton;
    std::optional<PLVMiguVerifyCodeModel> m_verifyModel;
    std::function<void(const PLVMiguVerifyCodeAnswer&)> m_selectAnswerBlock;
    PLVPicLoadStatus m_loadStatus = PLVPicLoadStatus::Loading;
    qint64 m_picCount = 0;
    qint64 m_successCount = 0;
    qint64 m_failureCount = 0;
};

} // namespace pelio
