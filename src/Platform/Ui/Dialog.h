#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/View.h"
#include "Platform/Ui/Window.h"

#include <QStringList>

namespace pelio {

class Window;

// What alerts and action sheets share: a question over a dimmed screen, in a window of its own. A dialog is made with
// `new` and deletes itself after its dismissal, so keep it in a QPointer. Escape chooses the cancel button.
class Dialog : public View {
    Q_OBJECT

public:
    // Runs `handler` with the index of the button that the user chose, unless `owner` has gone. A later handler
    // takes the place of an earlier one.
    void onClicked(const QObject* owner, std::function<void(int index)> handler);

    void show();
    // Before it is shown.
    void setWindowLevel(WindowLevel level) { m_level = level; }
    // Before it is shown, for a dialog that comes by itself, as a prompt does: it leaves the touch under way and the
    // text being typed alone, and a press made before it stood drawn goes to what lay there. Every dialog takes no
    // press that was made before it stood drawn.
    void setArrivesUnasked() { m_arrivesUnasked = true; }
    // Closes it without `clicked`. Only the first dismissal counts.
    void dismiss(int buttonIndex, bool animated = true);
    bool isShowing() const { return m_window && !m_dismissed; }

    QString title() const { return m_title; }
    QStringList buttonTitles() const { return m_buttonTitles; }
    int cancelButtonIndex() const { return m_cancelIndex; } // -1 without one

signals:
    void willPresent();
    void didPresent(); // when it has come in
    void clicked(int buttonIndex);
    void willDismiss(int buttonIndex);
    void didDismiss(int buttonIndex); // when it has left the screen

protected:
    explicit Dialog(const QString& title);

    int addButtonTitle(const QString& title);
    void setCancelButtonIndex(int index) { m_cancelIndex = index; }
    View* makeButton(int index, const QFont& font, const QColor& color);
    void choose(int index);

    virtual void enter() = 0; // sets the panel up to come in
    // Both run inside an animation.
    virtual void arrive() = 0;
    virtual void leave() = 0;

    bool keyPressed(Qt::Key key) override;

private:
    QString m_title;
    QStringList m_buttonTitles;
    int m_cancelIndex = -1;
    QPointer<Window> m_window;
    QMetaObject::Connection m_clickHandler;
    WindowLevel m_level = WindowLevel::Alert;
    bool m_dismissed = false;
    bool m_arrivesUnasked = false;
};

} // namespace pelio
