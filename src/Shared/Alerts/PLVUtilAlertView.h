#pragma once

#include "Platform/Ui/TableView.h"
#include "Platform/Ui/Window.h"

#include <array>

namespace pelio {

class Label;
class PLVModalItemTableViewCell;

// The app's own alert, by day or by night, in a window of its own above everything else.
//
//     auto* alert = new PLVUtilAlertView(PLVUtilAlertView::Scheme::Day, 1);
//     alert->setupWithTitle(title, message, {}, localized("StringCommonCancel"), {localized("StringConfirm")});
//     connect(alert, &PLVUtilAlertView::clickedButtonAtIndex, this, [this](int index) { ... });
//     alert->show();
//
// Buttons are numbered from 0, the cancel button first. They are the rows of two small tables: two buttons stand side
// by side, one in each; more stack in the first, above the cancel button in the second. A tap closes the alert, which
// takes no further taps from then on. Without a QObject parent it deletes itself when it has closed.
class PLVUtilAlertView : public QObject, private TableSource {
    Q_OBJECT

public:
    enum class Scheme { System = 0, Day = 1, Night = 2 };
    static constexpr int kNoButton = -1;

    struct Colors {
        QColor tintColor;
        QColor contentBGColor;
        QColor separatorColor;
        QColor textColor;
        QColor exmsgColor;
    };

    // `selectIndex` is the button drawn in bold; by default that is the last one in the layout.
    explicit PLVUtilAlertView(Scheme scheme = Scheme::System, int selectIndex = kNoButton);
    // An empty panel; the caller fills `contentView`.
    explicit PLVUtilAlertView(QSizeF size);
    // A panel around the controller's view. Asking the window's root controller to dismiss closes the alert with
    // `kNoButton`.
    explicit PLVUtilAlertView(ViewController* controller);

    // An empty text leaves its part out.
    void setupWithTitle(const QString& title, const QString& message, const QString& exmsg,
                        const QString& cancelButtonTitle, const QStringList& otherButtonTitles = {});
    int addButtonWithTitle(const QString& title); // gives its index
    // These change a text without laying the alert out again.
    void setTitle(const QString& title);
    void setMessage(const QString& message);
    void setExmsg(const QString& exmsg);
    void setMessageHighlightInRange(qsizetype start, qsizetype length);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString exmsg() const { return m_exmsg; }
    const Colors& colors() const { return m_colors; }
    int selectIndex() const { return m_selectIndex; }
    // Kept for callers that ask; two buttons stand side by side whatever it says.
    bool buttonsShouldStack() const { return m_buttonsShouldStack; }
    void setButtonsShouldStack(bool stack) { m_buttonsShouldStack = stack; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    int numberOfButtons() const { return static_cast<int>(m_otherButtonsTitles.size()) + (hasCancelButton() ? 1 : 0); }
    bool hasCancelButton() const { return !m_cancelButtonTitle.isEmpty(); }
    int cancelButtonIndex() const { return hasCancelButton() ? 0 : kNoButton; }
    int firstOtherButtonIndex() const;
    QString buttonTitleAtIndex(int index) const;
    PLVModalItemTableViewCell* buttonCellForIndex(int index) const { return m_buttons.value(index); }
    // Chooses the button as a tap on it does; nothing while the alert closes.
    void tapButtonAtIndex(int index);

    View* representationView() const { return m_panel; }
    View* contentView() const { return m_contentView; }
    QSizeF size() const { return m_panel->size(); }
    // An animated change adds room for a row of buttons, and can keep the top edge where it is.
    void setSize(QSizeF size, bool animated = false);
    void setKeepTopAlignment(bool keep) { m_keepTopAlignment = keep; }

    void show();
    void dismissWithClickedButtonIndex(int index, bool animated = true);
    bool isVisible() const { return m_visible; } // until it has closed
    Window* window() const { return m_window; }

signals:
    void willPresentAlertView();
    void didPresentAlertView();
    void clickedButtonAtIndex(int index); // before the alert starts to close
    void willDismissWithButtonIndex(int index);
    void didDismissWithButtonIndex(int index);

private:
    // The two tables: `buttonTableView`, the stacked buttons or the left one, and `otherTableView`, the cancel button
    // below them or the right one.
    enum Table { ButtonTable = 0, OtherTable = 1 };

    double layOutTexts();
    double layOutButtons(double top);
    TableView* addTable(Table tag, const QRectF& frame);
    void addButton(Table table, int index, bool boldByDefault, bool lineShown);
    void finishDismissal(int index);

    int rowCount(TableView& table, int section) override;
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;

    Colors m_colors;
    int m_selectIndex = kNoButton;
    int m_tag = 0;
    QString m_title;
    QString m_message;
    QString m_exmsg;
    QString m_cancelButtonTitle;
    QStringList m_otherButtonsTitles;

    Window* m_window;
    View* m_backgroundView;
    View* m_panel;
    View* m_contentView;
    Label* m_titleLabel = nullptr;
    Label* m_messageLabel = nullptr;
    Label* m_exmsgLabel = nullptr;
    std::array<TableView*, 2> m_tables{};
    std::array<QList<int>, 2> m_rows;            // the button index of each row of either table
    QList<PLVModalItemTableViewCell*> m_buttons; // by index
    bool m_keepTopAlignment = false;
    bool m_buttonsShouldStack = false;
    bool m_visible = false;
    bool m_closing = false;
};

} // namespace pelio
