#pragma once

#include "Shared/Pop/PLVBeanShowBaseController.h"

namespace pelio {

// The card of one pop notice: its picture (if any), title, content and two buttons, dropped in from the top. The
// buttons run the actions given with the notice; the card does not hide itself.
class PLVOperationShowController : public PLVBeanShowBaseController {
public:
    static constexpr int kContentMaxLines = 17;

    // A notice is plain news: its card sits over a dimmed screen, unblurred and without stars.
    explicit PLVOperationShowController(QObject* parent = nullptr);

    // Lays the card out anew for this notice and drops it in. Each call replaces the actions of the one before.
    void showNotice(const QString& imageUrl, const QString& title, const QString& content, const QString& sureText,
                    const QString& cancelText, Action pressGotoOut, Action pressCancelOut);
};

} // namespace pelio
