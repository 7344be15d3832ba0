#include "Handlers/OperationManager/PLVOperationShowController.h"

#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Shared/Pop/PLVPopSpringButton.h"

namespace pelio {
namespace {

constexpr double kContentMargin = 10;
constexpr double kContentDrop = 5;
constexpr double kBaseContentHeight = 20; // what the base layout leaves for one line
constexpr double kUnlimitedHeight = 10000;

} // namespace

PLVOperationShowController::PLVOperationShowController(QObject* parent) : PLVBeanShowBaseController(parent) {
    openStar = false;
    openBlur = false;
}

void PLVOperationShowController::showNotice(const QString& imageUrl, const QString& title, const QString& content,
                                            const QString& sureText, const QString& cancelText, Action pressGotoOut,
                                            Action pressCancelOut) {
    refreshUIGivenAll();
    if (!imageUrl.isEmpty()) {
        // Whatever its shape, the notice's picture keeps it within the head's place.
        iconImageView()->setContentMode(ContentMode::AspectFit);
        iconImageView()->setImageUrl(imageUrl, iconImageView()->image());
    } else
        refreshUINoImageAll();

    firstLineLabel()->setText(title);
    Label* contentLabel = secondLineLabel();
    contentLabel->setText(content);
    contentLabel->setFrame(contentLabel->frame().adjusted(kContentMargin, 0, -kContentMargin, 0));
    contentLabel->setNumberOfLines(kContentMaxLines);
    contentLabel->setAlignment(Qt::AlignLeft);
    // Its height follows the text; its width stays, so that short and long texts start at the same margin.
    contentLabel->setHeight(contentLabel->sizeThatFits({contentLabel->width(), kUnlimitedHeight}).height());
    contentLabel->setY(contentLabel->y() + kContentDrop);
    const double contentHeight = contentLabel->height();

    gotoButton()->setY(contentLabel->bottom() + 18);
    cancelButton()->setY(gotoButton()->bottom() + 5);
    const double growth = contentHeight - kBaseContentHeight;
    whiteBackView()->setHeight(whiteBackView()->height() + growth);
    allBackView()->setHeight(allBackView()->height() + growth);

    gotoButton()->setTitle(sureText);
    cancelButton()->setTitle(cancelText);
    pressGotoPtr = std::move(pressGotoOut);
    pressCancelPtr = std::move(pressCancelOut);
    animateDropDownShowNotice();
}

} // namespace pelio
