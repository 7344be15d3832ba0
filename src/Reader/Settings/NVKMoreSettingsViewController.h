#pragma once

#include "Platform/Ui/TableView.h"
#include "Platform/Ui/ViewController.h"

namespace pelio {

class EKOThemeManager;

// The screen for the way pages turn and for how long the screen stays on. Both choices take effect at once.
class NVKMoreSettingsViewController : public ViewController, private TableSource {
public:
    NVKMoreSettingsViewController(const EKOThemeManager& theme, std::function<void()> turningModeChanged);

    StatusBarStyle preferredStatusBarStyle() const override;

protected:
    void viewDidLoad() override;

private:
    int sectionCount(TableView&) override { return 2; }
    int rowCount(TableView&, int) override { return 1; }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;

    void addTitleBar();
    View* makeTurningModeRow(const QRectF& frame);
    View* makeScreenOnRow(const QRectF& frame);

    const EKOThemeManager& m_theme;
    std::function<void()> m_turningModeChanged;
};

} // namespace pelio
