#pragma once

#include "Reader/Controls/NVKCoverEventView.h"

namespace pelio {

class Button;
class EKOThemeManager;
class Label;

// Stands in the middle of a page that has no text. Touches beside its button go to the page.
class PageFailureView : public NVKCoverEventView {
public:
    enum class Kind { Retry, Withdrawn };

    PageFailureView(const EKOThemeManager& theme, Kind kind, std::function<void()> retry);

    Kind kind() const { return m_kind; }

private:
    void updateStyle(const EKOThemeManager& theme);

    Label* m_message;
    Button* m_retryButton = nullptr;
    Kind m_kind;
};

} // namespace pelio
