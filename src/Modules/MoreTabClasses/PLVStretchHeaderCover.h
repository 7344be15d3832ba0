#pragma once

#include "Platform/Ui/ImageView.h"

namespace pelio {

class TableView;

// A picture behind the top of a table, as high as the table's header. Pulled down, it stretches with the pull and the
// header follows, and a picture of the user's own blurs a step further every 60 points; scrolled up, it goes with the
// content and the header fades out. Put it behind the table, which must be clear where the header is.
class PLVStretchHeaderCover : public ImageView {
public:
    PLVStretchHeaderCover(TableView& table, View& header);

    // Default artwork stays as it is; a picture of the user's own is shown behind a light wash.
    void setCover(const QImage& image, bool isDefaultArtwork);
    bool isDefaultArtwork() const { return m_isDefaultArtwork; }

private:
    void follow();
    void showBlurStep(int step);

    TableView& m_table;
    View& m_header;
    ImageView* m_blurred;
    bool m_isDefaultArtwork = true;
    int m_blurStep = 0;
};

} // namespace pelio
