#pragma once

#include "Platform/Ui/ImageView.h"

namespace pelio {

// An open book that turns its pages between `startAnimating` and `stopAnimating`; it shows nothing otherwise.
class PLVLoadingAnimateImageView : public ImageView {
public:
    enum class Style {
        Toast,        // white, 30 by 30 points
        CoverLoading, // grey, 20 by 20 points
    };

    explicit PLVLoadingAnimateImageView(Style style);

    // One pass of the animation, shared by all views of the style.
    static const QList<QImage>& frames(Style style);
    // The pictures named by the prefix and 66 to 115, in that order; names without a picture are left out.
    static QList<QImage> imageArrayByName(const QString& prefix);
};

} // namespace pelio
