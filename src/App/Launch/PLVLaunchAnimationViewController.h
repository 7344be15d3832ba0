#pragma once

#include "Platform/System/Notification.h"
#include "Shared/Base/PLVUIViewController.h"
#include "Shared/Navigator.h"

namespace pelio {

// The launch artwork with the opening display's picture over its top, held for a while and then faded out. It swallows
// touches while it shows and removes itself at the end.
class PLVLaunchAnimationViewController : public PLVUIViewController {
public:
    static constexpr Duration kHoldTime = 3s;
    static constexpr Duration kFadeTime = 640ms;
    static constexpr double kFadeScale = 1.1;

    // The artwork's name for a screen height in points; a tablet has artwork of its own whatever its height.
    static QString loadTwinkleImage(double screenHeight, bool phone = true);
    // Where a picture of this size lies on a view of that size: as wide as the view, or as high when that is too tall.
    static QRectF pictureFrame(QSizeF picture, QSizeF view);

    // Holds, fades, removes the view and posts the completion; the controller deletes itself afterwards.
    void startTwinkle();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    Timer m_hold;
};

} // namespace pelio
