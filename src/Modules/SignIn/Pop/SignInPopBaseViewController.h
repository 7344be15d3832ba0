#pragma once

#include "Platform/System/Notification.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/ViewController.h"

#include <QColor>
#include <QPointer>

#include <functional>

namespace pelio {

// Posted once a sign-in pop-up has gone; the game redraws itself on it.
inline constexpr Notification<> kSignInPopShareWindowNotification{"SignInPopShareWindowNotification"};

enum class SignInPopMsgAlign {
    Center = 0,
    Left = 1,            // lines flush left, the label at the text margin
    CenterInnerLeft = 2, // lines flush left, the block centred
};

// A character range of a text, in UTF-16 units.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;
};

// The card of every pop-up of the sign-in game: a dark frame round a light card, a leaf on its corner, over a cover
// that dims the screen. Subclasses fill the card in initContentInMainView() with the builders below, from top to
// bottom. Every dismissal runs `closeBlock` first and ends with kSignInPopShareWindowNotification; once dismissing, the
// pop-up takes no more input and ignores further dismissals. Make a new pop-up for every showing.
class SignInPopBaseViewController : public ViewController {
public:
    static constexpr double kHoriPadding = 7;
    static constexpr double kTextMargin = 20;
    static constexpr double kCardWidth = 290;
    static constexpr double kCardHeight = 240;

    SignInPopBaseViewController();

    std::function<void()> closeBlock;
    // A controller the caller may keep with the pop-up; the pop-up itself never uses it.
    QPointer<ViewController> parentVC;

    // Over the root screen, or over a controller of the caller's.
    void showPopUp();
    void showPopUpOnViewController(ViewController* parent);
    virtual void dismissPopUp();
    bool isDismissing() const { return m_dismissing; }

    View* mainWindow() const { return m_mainWindow; }
    View* coverView() const { return m_coverView; }
    View* contentView() const { return m_contentView; }
    Button* closeButton() const { return m_closeButton; }
    ImageView* topIcon() const { return m_topIcon; }
    Button* actionButton() const { return m_actionButton; }
    Button* actionButton2() const { return m_actionButton2; }
    Label* titleLabel() const { return m_titleLabel; }
    Label* messageLabel() const { return m_messageLabel; }

    double screenWidth() const { return m_screenWidth; }
    double screenHeight() const { return m_screenHeight; }
    static QColor titleColor();
    static QColor textColor();
    static QColor highLightColor();

protected:
    void loadView() override;
    virtual void initContentInMainView() {}

    void initCloseButton();
    // The round background of a prize icon, centred on the frame's top edge; the caller adds it to the frame.
    ImageView* addTopBGImage(const QImage& image) const;
    // The prize icon in its round background, standing above the frame. With a non-empty address the icon shows only
    // the picture loaded from there, and stays empty when that fails.
    void initTopIcon(const QImage& image, const QString& url = {});
    void initTitle(double top, const QString& title, const QList<TextRange>& highLightRanges = {});
    // Returns the label; the caller adds it.
    Label* initMessage(const QString& text, double top, const QColor& color, SignInPopMsgAlign align,
                       const QList<TextRange>& highLightRanges = {});
    // A primary button is yellow with grass on its corner, another gray; both act the same: the action, then the
    // dismissal. Without an action the caller gives the button its own. The caller adds it.
    Button* makeActionButton(const QRectF& frame, const QString& title, std::function<void()> action, bool primary,
                             const QImage& mark = {});
    void initActionButton(double top, const QString& title, std::function<void()> action, const QImage& mark = {});
    void initTwoActionButtons(double top, const QString& title, std::function<void()> action, const QString& title2,
                              std::function<void()> action2);
    void updateContentHeight(double height);
    void updateContentWidth(double width);

    // Runs the action and then dismisses, unless a dismissal is already under way.
    void actAndDismiss(const std::function<void()>& action);
    // The shrink and the fade; `completion` removes the pop-up and posts the notification.
    virtual void dismissAnimation(std::function<void()> completion);
    void showAnimation();
    // Subclasses that have no cover to dim.
    void dropCover() { m_coverView = nullptr; }
    void setMessageLabel(Label* label) { m_messageLabel = label; }
    void setTitleLabel(Label* label) { m_titleLabel = label; }

private:
    void removeAndNotify();

    double m_screenWidth;
    double m_screenHeight;
    bool m_dismissing = false;
    QPointer<View> m_coverView;
    QPointer<View> m_mainWindow;
    QPointer<View> m_contentView;
    QPointer<Button> m_closeButton;
    QPointer<ImageView> m_topIcon;
    QPointer<Button> m_actionButton;
    QPointer<Button> m_actionButton2;
    QPointer<Label> m_titleLabel;
    QPointer<Label> m_messageLabel;
};

} // namespace pelio
