/*
 * Gives the port's default answers: no reader opens, and the root view is null where there is no
 * root controller.
 */
#include "Shared/Navigator.h"

#include "Platform/Ui/ViewController.h"
#include "Shared/OpenBook/PLVOpenBookAnimationView.h"

namespace pelio {

bool Navigator::showReaderWithBook(const BookPtr&, ReaderOrigin, const ReadingPlace&,
                                   PLVOpenBookAnimationView* animationView) {
    // The overlay has passed to this call even though no reader opens, so it is discarded here.
    if (animationView)
        animationView->discard();
    return false;
}

View* Navigator::rootView() {
    ViewController* root = rootViewController();
    return root ? root->view() : nullptr;
}

} // namespace pelio
