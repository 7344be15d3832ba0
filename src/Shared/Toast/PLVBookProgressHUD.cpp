/*
 * Gives the toast an indicator to match its mark, made at first need and kept in a map for the
 * next time. Both constructors go through updateToastType, so the recorded mark and the panel's
 * indicator change together.
 */
#include "Shared/Toast/PLVBookProgressHUD.h"

#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Spinner.h"
#include "Shared/Progress/PLVLoadingAnimateImageView.h"

namespace pelio {

namespace {

constexpr double kAppFontSize = 14;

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

PLVBookProgressHUD::PLVBookProgressHUD(PLVToastMark type, QObject* owner)
    : PLVBookProgressHUD(PlainLook(), type, owner) {
    textLabel()->setFont(appFont(kAppFontSize));
    textLabel()->setTextColor(Qt::white);
    setUserInteractionEnabled(false);
}

PLVBookProgressHUD::PLVBookProgressHUD(PlainLook, PLVToastMark type, QObject* owner) : PLVSessionProgressHUD(owner) {
    updateToastType(type);
}

void PLVBookProgressHUD::updateToastType(PLVToastMark type) {
    // A reference into the map, where a new key starts out as null, so the assignment below also
    // stores the view. For a mark without an indicator the entry stays null, and the panel shows
    // the text alone.
    View*& indicator = m_indicators[type];
    if (!indicator)
        indicator = makeIndicator(type);
    setIndicatorView(indicator);
    m_type = type;
}

} // namespace pelio
