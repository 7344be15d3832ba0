#pragma once

#include <QImage>
#include <QString>

namespace pelio {

// What is shared. Any field may be empty.
struct PLVShareObject {
    QString title;
    QString content;
    // Where to fetch the image from when there is none yet.
    QString shareImageURL;
    QImage shareImage;
    QString shareURL;
};

} // namespace pelio
