#include "Shared/Toast/PLVBookProgressHUD.h"

#include "Platform/Ui/Spinner.h"
#include "Shared/Progress/PLVLoadingAnimateImageView.h"

namespace pelio {

namespace {

// The moving ones run only while they are in a window, so they never need stopping.
View* makeIndicator(PLVToastMark mark) {
    switch (mark) {
    case PLVToastMark::Loading: {
        auto* book = new PLVLoadingAnimateImageView(PLVLoadingAnimateImageView::Style::Toast);
        book->startAnimating();
        return book;
    }
    case PLVToastMark::Success:
        return new ImageView(picture("toast_success"));
    case PLVToastMark::Error:
        return new ImageView(picture("toast_error"));
    case PLVToastMark::Spinner: {
        auto* spinner = new Spinner(Spinner::Style::WhiteLarge);
        spinner->startAnimating();
        return spinner;
    }
    default:
        return nullptr;
    }
}

} // namespace

PLVBookProgressHUD::PLVBookProgressHUD(PLVToastMark type, QObject* owner) : PLVSessionProgressHUD(owner) {
    setUserInteractionEnabled(false);
    updateToastType(type);
}

void PLVBookProgressHUD::updateToastType(PLVToastMark type) {
    View*& indicator = m_indicators[type];
    if (!indicator)
        indicator = makeIndicator(type);
    setIndicatorView(indicator);
    m_type = type;
}

} // namespace pelio
