#pragma once

#include "Platform/Ui/BlurView.h"
#include "Shared/Theme/PLVBaseDisplayMode.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace pelio {

class Button;
class ImageView;
class Label;
class PLVPopSpringButton;
class Spinner;

// The card that drops in from above over a dimmed, blurred screen: a head picture, two lines, a main button and a plain
// cancel button. The coupon notices and the operation notices are made of it.
//
//     auto* card = new PLVBeanShowBaseController(this);
//     card->openStar = false;
//     card->initController(false);   // builds the views once
//     card->refreshUIGivenAll();
//     card->pressCancelPtr = [card] { card->hide(); };
//     card->animateDropDownShowNotice();
//
// It is shown at most once at a time, on the main navigation's view; every show makes new masks and every hide removes
// them. A press runs the action that is set for it and nothing else.
class PLVBeanShowBaseController : public QObject {
public:
    using Action = std::function<void()>;

    static constexpr double kCardWidth = 250;
    static constexpr double kCardHeight = 425;

    explicit PLVBeanShowBaseController(QObject* parent = nullptr);
    ~PLVBeanShowBaseController() override;

    // The only set-up: colours for the day or the night, then the five steps below, once.
    void initController(bool isNight);

    bool openStar = true; // stars ring the card when it has dropped in
    bool openBlur = true; // the mask blurs what lies behind the card; off, only the dimming shows
    qint64 beanNumbers = 0;
    qint64 beanSum = 0;
    qint64 sucBeanSum = 0;
    bool isInitStar = false;

    Action pressGrapPtr;
    Action pressCancelPtr;
    Action pressGotoPtr;

    PLVBaseDisplayMode displayMode;

    // Views, made by allocAll; null before.
    View* maskViewBelowView() const { return m_maskViewBelowView; }
    BlurView* maskView() const { return m_maskView; }
    View* allBackView() const { return m_allBackView; }
    View* whiteBackView() const { return m_whiteBackView; }
    ImageView* iconImageView() const { return m_iconImageView; }
    Label* firstLineLabel() const { return m_firstLineLabel; }
    Label* secondLineLabel() const { return m_secondLineLabel; }
    Label* secondLineSumLabel() const { return m_secondLineSumLabel; }
    Button* cancelButton() const { return m_cancelButton; }
    Spinner* loading() const { return m_loading; }
    PLVPopSpringButton* grabButton() const { return m_grabButton; }
    PLVPopSpringButton* gotoButton() const { return m_gotoButton; }

    // --- Composite layouts and states ---

    virtual void refreshUIAll(); // the grab notice
    virtual void refreshUIGivenAll();
    virtual void refreshUINoImageAll(); // the given notice on a shorter panel, without head picture
    void changeStateToNormal();
    void changeStateToGrabing();
    void changeStateToSuccess();

    // --- Steps ---

    void refreshUI_laoding();
    void refreshUI_maskView();
    void refreshUI_maskViewBelowView();
    void refreshUI_allBackView();
    void refreshUI_whiteBackView();
    void refreshUI_whiteBackViewNoHead();
    void refreshUI_iconImageView();
    void refreshUI_noIconImageView();
    void refreshUI_firstLineLabel();
    void refreshUI_firstLineSuccessLabel();
    void refreshUI_firstLineGivenLabel();
    void refreshUI_secondLineGivenLabel();
    void refreshUI_secondLineLabel(qint64 sum);
    void refreshUI_grabButton();
    void refreshUI_grabButtonLoading();
    void refreshUI_gotoButton();
    void refreshUI_cancelButton();
    void refreshUI_concelButtonClose();

    // --- Showing ---

    void animateDropDownShowNotice(); // with a spring
    void animateDropDownShowNoticeEffectPop() { animateDropDownShowNotice(); }
    void animateDropDownShowNoticeEffectCAAnimation(); // in three timed steps
    // The masks fade, the card falls off the bottom with a slight turn. Returns at once.
    void hide();
    void animateDropDownHide() { hide(); }
    bool isShow() const;
    // Kept for the notices built on the card, which end nothing of their own here.
    void finish() {}

    void remove_star();
    void init_star();
    // The stars are built anew each time the app becomes active.
    void enterForground();

    void pressGrab() { run(pressGrapPtr); }
    void pressCancel() { run(pressCancelPtr); }
    void pressGoto() { run(pressGotoPtr); }

protected:
    virtual void initDefaultValue() {}
    virtual void allocAll();
    virtual void addSubviewAll();
    virtual void addEventAll();

    QColor color(const QString& key, double alpha = 1) const { return displayMode.getColor(key, alpha); }

private:
    void initDisplayDics();
    void makeMasks();
    // Lays the masks and the card over `host`.
    void putOnScreen(View* host);
    void layOutButton(PLVPopSpringButton* button, const QString& title);
    void showStarsAroundCard();
    static void run(const Action& action);

    // Views that a show or a hide is still moving are kept alive by their parent here until it ends.
    QPointer<View> m_maskViewBelowView;
    QPointer<BlurView> m_maskView;
    QPointer<View> m_allBackView;
    View* m_whiteBackView = nullptr;
    ImageView* m_iconImageView = nullptr;
    Label* m_firstLineLabel = nullptr;
    Label* m_secondLineLabel = nullptr;
    Label* m_secondLineSumLabel = nullptr;
    Button* m_cancelButton = nullptr;
    Spinner* m_loading = nullptr;
    PLVPopSpringButton* m_grabButton = nullptr;
    PLVPopSpringButton* m_gotoButton = nullptr;
    bool m_isSetUp = false;
};

} // namespace pelio
