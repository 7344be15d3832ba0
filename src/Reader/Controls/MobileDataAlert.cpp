/*
 * Shows an alert with two buttons and runs the caller's callback only if the user chooses to
 * continue; any other answer does nothing.
 */
#include "Reader/Controls/MobileDataAlert.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"

namespace pelio {

void askToDownloadOverMobileData(const QObject* owner, std::function<void()> accepted) {
    // These follow the order of the texts given to AlertView: the continue text, then the cancel
    // list.
    constexpr int kContinue = 0;
    constexpr int kCancel = 1;

    // Escape must not spend the user's data.
    struct Alert : AlertView {
        Alert()
            : AlertView({}, localized("StringDownloadManagerCurrent3GTip"), localized("StringContinueDownload"),
                        {localized("StringCancelDownload")}) {
            setCancelButtonIndex(kCancel);
        }
    };

    auto* alert = new Alert;
    alert->onClicked(owner, [accepted = std::move(accepted)](int index) {
        if (index == kContinue)
            accepted();
    });
    alert->show();
}

} // namespace pelio
