#pragma once

#include "Shared/Base/PLVUIViewController.h"
#include "Shared/Prefer/PLVPreferView.h"

namespace pelio {

class Label;
class PLVPopSpringButton;

// The page on which the reader taps the genres they like. As a new user's page it fills the shelf and fades out; from
// the settings it only stores the new choice.
class PLVPreferSelectViewController : public PLVUIViewController, private PLVPreferViewDelegate {
public:
    enum class Type { NewUser = 0, Settings = 1 };
    static constexpr Duration kFadeOut = 1s;
    static constexpr Duration kLongestWait = 5s;

    explicit PLVPreferSelectViewController(Type type);

    // Runs with true once the new user's page has faded out.
    std::function<void(bool)> completedfunc;

    const QStringList& selectIds() const { return m_selectIds; }
    static const QStringList& cids();

protected:
    void viewDidLoad() override;
    bool prefersStatusBarHidden() const override { return m_type == Type::NewUser; }
    StatusBarStyle preferredStatusBarStyle() const override { return StatusBarStyle::Light; }

private:
    void preferViewClicked(PLVPreferView& tile) override;
    void updateDataSource(const PLVPreferView& tile);
    void updateButtonState();
    void burstAround(const View& tile);
    void laterClicked();
    void allClicked();
    void okSelected();
    void viewcontrollerDismiss();
    void reportChoice() const;

    Type m_type;
    QStringList m_selectIds;
    QList<PLVPreferView*> m_tiles;
    Label* m_titleLabel = nullptr;
    PLVPopSpringButton* m_laterButton = nullptr;
    PLVPopSpringButton* m_allButton = nullptr;
    PLVPopSpringButton* m_okButton = nullptr;
    bool m_isDismissing = false;
};

} // namespace pelio
