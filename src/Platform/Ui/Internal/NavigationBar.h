#pragma once

#include "Platform/Ui/Button.h"

namespace pelio {

// The plain bar of a navigation controller: a title and a way back.
class NavigationBar : public View {
public:
    NavigationBar(double width, std::function<void()> goBack);

    void showScreen(const QString& title, bool canGoBack);

private:
    Label* m_title;
    Button* m_back;
};

} // namespace pelio
