#pragma once

#include <QImage>
#include <QString>

namespace pelio {

struct PLVTabbarItem {
    QString title;
    QImage image;
    QImage selectedImage;
    int tag = 0; // the tab's index

    bool operator==(const PLVTabbarItem&) const = default;
};

} // namespace pelio
