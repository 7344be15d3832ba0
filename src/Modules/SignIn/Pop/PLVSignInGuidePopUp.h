#pragma once

#include "Modules/SignIn/Pop/SignInPopBaseViewController.h"

namespace pelio {

// The kinds the guide is made in; any other value reads as the water form without its second button.
enum class SignInGuideTypeEnum { FirstTime = 2, Water = 3 };

// The card that invites the user to the day's watering: the plant as it stands, a title, for a first visit a message,
// the main button and, for a return visit, a button that stops the invitations. The main button needs the network;
// without it the card says so and stays.
class PLVSignInGuidePopUp : public SignInPopBaseViewController {
public:
    enum Action { Main = 0, StopInviting = 1, Closed = 2 };

    PLVSignInGuidePopUp() = default;
    PLVSignInGuidePopUp(int type, const QString& imagePath, std::function<void(int action)> actionBlock)
        : type(type), imagePath(imagePath), actionBlock(std::move(actionBlock)) {}

    int type = 0;
    QString imagePath;
    std::function<void(int action)> actionBlock;

    // Which button acted; once the card starts to go, the close block and everything after read Closed.
    int actionIndex() const { return m_actionIndex; }
    bool isAction0() const { return m_actionIndex == Main; }
    Button* action2Button() const { return m_action2Button; }

    void dismissPopUp() override;

protected:
    void initContentInMainView() override;
    void dismissAnimation(std::function<void()> completion) override;

private:
    void act(int action);

    int m_actionIndex = Main;
    QPointer<Button> m_action2Button;
};

} // namespace pelio
