/*
 * Takes a question from show to deletion. show puts the dialog into a window of its own and
 * animates it in; choose, called by a button or a key, dismisses it and then reports the index;
 * dismiss animates it out, hides the window and schedules the deletion. m_window and m_dismissed
 * guard this path, so repeated calls to show or dismiss do nothing. Subclasses supply the panel's
 * movement through enter, arrive and leave.
 */
#include "Platform/Ui/Dialog.h"

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

constexpr Timing kArrival{.duration = 250ms, .curve = Curve::EaseOut};
constexpr Timing kDeparture{.duration = 200ms, .curve = Curve::EaseIn};

} // namespace

Dialog::Dialog(const QString& title) : View(screenBounds()), m_title(title) {}

void Dialog::onClicked(const QObject* owner, std::function<void(int)> handler) {
    disconnect(m_clickHandler);
    m_clickHandler = connect(this, &Dialog::clicked, owner, std::move(handler));
}

int Dialog::addButtonTitle(const QString& title) {
    // -1 also stands for having no cancel button, so the result for an empty title can go to
    // setCancelButtonIndex as it is.
    if (title.isEmpty())
        return -1;
    m_buttonTitles.append(title);
    return static_cast<int>(m_buttonTitles.size()) - 1;
}

View* Dialog::makeButton(int index, const QFont& font, const QColor& color) {
    auto* button = new Button;
    button->setTitle(m_buttonTitles[index]);
    button->setFont(font);
    button->setTitleColor(color);
    button->setTitleColor(color, ControlState::Highlighted);
    button->setBackgroundImage(imageWithColor(colorWithHex(0xebebeb)), ControlState::Highlighted);
    button->setDimsWhenHighlighted(false);
    button->setContentInsets({8, 0, 8, 0});
    button->onClick([this, index] { choose(index); });
    return button;
}

void Dialog::show() {
    if (m_window || m_dismissed)
        return;
    emit willPresent();
    Screen& screen = Screen::sharedInstance();
    if (!m_arrivesUnasked) {
        screen.cancelTouch();
        if (Window* behind = screen.keyWindow())
            behind->endEditing();
    }

    m_window = new Window(m_level);
    // The window goes with the dialog, however the dialog comes to be deleted. It is deleted later
    // because this signal arrives in the middle of the dialog's own destruction.
    connect(this, &QObject::destroyed, m_window, &QObject::deleteLater);
    m_window->addSubview(this);
    if (m_arrivesUnasked)
        m_window->show();
    else
        m_window->makeKeyAndVisible();
    if (m_arrivesUnasked)
        m_window->arriveUnasked();
    else
        m_window->arriveAsked();

    // The starting look must be in place before animate is called; the shade then goes from clear
    // to 40% black.
    setBackgroundColor(QColor(0, 0, 0, 0));
    enter();
    const auto arrival = [this] {
        setBackgroundColor(colorWithHex(0x000000, 0.4));
        arrive();
    };
    animate(kArrival, arrival, this, [this](bool) {
        // A dialog can be dismissed while it is still coming in, and then it does not report
        // didPresent.
        if (!m_dismissed)
            emit didPresent();
    });
}

void Dialog::choose(int index) {
    if (m_dismissed)
        return;
    // Dismissed first, so that a handler finds it gone and can ask the next question.
    dismiss(index);
    // The dialog can still emit here, because dismiss does not delete it directly but through
    // deleteLater.
    emit clicked(index);
}

void Dialog::dismiss(int buttonIndex, bool animated) {
    if (std::exchange(m_dismissed, true))
        return;
    emit willDismiss(buttonIndex);
    const auto finish = [this, buttonIndex](bool) {
        if (m_window)
            m_window->hide();
        deleteLater();
        emit didDismiss(buttonIndex);
    };
    // A dialog that was never shown has no window to animate in, so it finishes at once.
    if (!animated || !m_window) {
        finish(true);
        return;
    }
    const auto changes = [this] {
        setBackgroundColor(QColor(0, 0, 0, 0));
        leave();
    };
    animate(kDeparture, changes, this, finish);
}

bool Dialog::keyPressed(Qt::Key key) {
    // With a single button, Return can only mean that one; with two it chooses nothing.
    const bool hasNoChoice = m_buttonTitles.size() == 1;
    if (key == Qt::Key_Escape && m_cancelIndex >= 0)
        choose(m_cancelIndex);
    else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && hasNoChoice)
        choose(0);
    return true;
}

} // namespace pelio
