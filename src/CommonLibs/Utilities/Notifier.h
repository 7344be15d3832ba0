#pragma once

#include <QString>

namespace pelio {

// The port through which code without views tells the user something. Main thread only.
class Notifier {
public:
    // The picture on a toast.
    enum class Mark { None = 0, Success = 2, Error = 3 };

    virtual ~Notifier() = default;

    // Shows the (already localised) text for a moment over the root view.
    virtual void showToast(const QString& /*text*/, Mark /*mark*/) {}
};

} // namespace pelio
