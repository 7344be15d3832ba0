#pragma once

#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class PLVCustomNavbarView;
class ScrollView;
class TextField;

// Where the reader gives the account a new nickname of 2 to 8 characters. A change that the server takes reaches the
// user's record and is announced with kModifyNickNameSuccess, also when the screen has been closed meanwhile.
class PLVModifyNickViewController : public PLVUIViewController {
public:
    // As the reader counts them: an emoji or a letter with its marks is one.
    static constexpr int kMinimumLength = 2;
    static constexpr int kMaximumLength = 8;

    ~PLVModifyNickViewController() override;

protected:
    void viewDidLoad() override;

private:
    void setupInputViews();
    void backAction();
    void confirmationAction();
    void responseTextFieldTextDidChange(const QString& text);
    void setConfirmationEnabled(bool enabled);

    TextField* m_nickField = nullptr;
    PLVCustomNavbarView* m_titleview = nullptr;
    ScrollView* m_rootView = nullptr;
};

} // namespace pelio
