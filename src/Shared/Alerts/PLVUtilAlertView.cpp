/*
 * Runs a modal alert in a window of its own, whose panel holds either texts with buttons or the
 * view of a given controller. setupWithTitle stores the texts and builds the content anew; the
 * buttons are table rows for which the alert itself is the source. A tap reaches tapButtonAtIndex,
 * which reports the click and then starts the dismissal, and a dismissal ends in finishDismissal,
 * animated or not. Two flags, for visible and closing, keep these steps from running twice.
 */
#include "Shared/Alerts/PLVUtilAlertView.h"

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/ViewController.h"
#include "Shared/Cells/PLVModalItemTableViewCell.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace pelio {

namespace {

constexpr double kPanelWidth = 270;
constexpr double kTextMargin = 15;
constexpr double kTextWidth = kPanelWidth - 2 * kTextMargin;
constexpr double kTitleTop = 28;
constexpr double kTopWithoutTitle = 40;
constexpr double kTextGap = 12;
constexpr double kLineSpacing = 3;
constexpr double kGapAboveButtons = 28;
constexpr double kRowHeight = 44;
constexpr double kLineWidth = 0.5;
constexpr double kCornerRadius = 7;
constexpr double kDimmingAlpha = 0.4;
constexpr double kOpeningScale = 1.26;
constexpr double kClosingScale = 0.84;
constexpr Spring kSpring{.mass = 3, .stiffness = 1000, .damping = 500};

PLVUtilAlertView::Colors colorsOf(PLVUtilAlertView::Scheme scheme) {
    switch (scheme) {
    case PLVUtilAlertView::Scheme::Day:
        return {kAccentColor, Qt::white, colorWithHex(0xe2e2e2), colorWithHex(0x333333), colorWithHex(0xb2b2b2)};
    case PLVUtilAlertView::Scheme::Night:
        return {colorWithHex(0x197e60), colorWithHex(0x333333), colorWithHex(0x444444), colorWithHex(0xb3b3b3),
                colorWithHex(0x666666)};
    default:
        return {Qt::blue, Qt::white, colorWithHex(0x808080, 0.5), Qt::black, colorWithHex(0x808080)};
    }
}

// The key is the property's number, so alpha and scale have separate keys on the same view, while
// opening and closing share theirs. The closing passes no start value.
void springTo(View* view, Property property, std::optional<AnimationValue> from, AnimationValue to,
              AnimationCompletion completion = {}) {
    view->addAnimation(
        QString::number(static_cast<int>(property)),
        {.property = property, .from = from, .to = to, .spring = kSpring, .completion = std::move(completion)});
}

// A stack of screens is measured by the screen that it shows.
QSizeF contentSizeOf(ViewController* controller) {
    const auto* navigation = dynamic_cast<NavigationController*>(controller);
    ViewController* shown = navigation ? navigation->visibleViewController() : nullptr;
    // A plain controller, or a stack that shows no screen, is measured by its own view.
    return (shown ? shown : controller)->view()->size();
}

// The root of the alert's window.
class PLVEmbeddedViewController : public ViewController {
public:
    explicit PLVEmbeddedViewController(PLVUtilAlertView* alert) : m_alert(alert) {}

    // A request to dismiss the root closes the whole alert and reports that no button was chosen.
    void dismiss(bool, Completion) override { m_alert->dismissWithClickedButtonIndex(PLVUtilAlertView::kNoButton); }

    // The alert leaves the status strip as it finds it.
    bool prefersStatusBarHidden() const override { return Screen::sharedInstance().isStatusBarHidden(); }
    StatusBarStyle preferredStatusBarStyle() const override { return Screen::sharedInstance().statusBarStyle(); }

protected:
    // Escape counts as a tap on the cancel button, with the same signals, and does nothing without
    // one. The answer is true for every key, used or not.
    bool keyPressed(Qt::Key key) override {
        if (key == Qt::Key_Escape && m_alert->hasCancelButton())
            m_alert->tapButtonAtIndex(m_alert->cancelButtonIndex());
        return true;
    }

private:
    PLVUtilAlertView* m_alert;
};

} // namespace

// --- Building ---

PLVUtilAlertView::PLVUtilAlertView(Scheme scheme, int selectIndex)
    : m_colors(colorsOf(scheme)), m_selectIndex(selectIndex), m_window(new Window(WindowLevel::Alert)) {
    m_window->setParent(this);
    m_window->setRootViewController(new PLVEmbeddedViewController(this));
    View* container = m_window->rootViewController()->view();

    m_backgroundView = container->add<View>(screenBounds());
    m_backgroundView->setBackgroundColor(withAlpha(Qt::black, kDimmingAlpha));

    m_panel = container->add<View>();
    m_panel->setBackgroundColor(m_colors.contentBGColor);
    m_panel->setCornerRadius(kCornerRadius);
    m_panel->setClipsToBounds(true);

    m_contentView = m_panel->add<View>();
    m_contentView->setAutoresizing(Flexible::Size);
}

PLVUtilAlertView::PLVUtilAlertView(QSizeF size) : PLVUtilAlertView() {
    setSize(size);
}

// The panel is one row higher than the controller's view: 300 by 200 points make a panel of 300 by
// 244. The constructor called first has already sized the content area, so its bounds can be used
// below.
PLVUtilAlertView::PLVUtilAlertView(ViewController* controller)
    : PLVUtilAlertView(contentSizeOf(controller) + QSizeF(0, kRowHeight)) {
    m_window->rootViewController()->addChild(controller);
    // The controller's view does not follow the content area by itself; an animated setSize gives
    // it its new frame.
    m_contentView->setAutoresizesSubviews(false);
    controller->view()->setFrame(m_contentView->bounds());
    m_contentView->addSubview(controller->view());

    const QInputMethod* keyboard = QGuiApplication::inputMethod();
    connect(keyboard, &QInputMethod::keyboardRectangleChanged, this, [this, keyboard] {
        // The panel is centred in the height that the keyboard leaves. On a screen 800 points
        // high, a keyboard of 300 puts the centre at 250, and a height of 0 brings it back to 400.
        m_panel->setCenter({screenWidth() / 2, (screenHeight() - keyboard->keyboardRectangle().height()) / 2});
    });
}

void PLVUtilAlertView::setupWithTitle(const QString& title, const QString& message, const QString& exmsg,
                                      const QString& cancelButtonTitle, const QStringList& otherButtonTitles) {
    m_title = title;
    m_message = message;
    m_exmsg = exmsg;
    m_cancelButtonTitle = cancelButtonTitle;
    // An empty list leaves the earlier titles in place.
    if (!otherButtonTitles.isEmpty())
        m_otherButtonsTitles = otherButtonTitles;

    m_contentView->discardSubviews();
    // The texts come first, because the buttons start 28 points below their bottom edge. The
    // bottom edge of the buttons is then the height of the panel.
    setSize({kPanelWidth, layOutButtons(layOutTexts() + kGapAboveButtons)});
}

// Returns the bottom edge of the last text. An empty text adds no label and leaves its pointer
// null, which the setters check for.
double PLVUtilAlertView::layOutTexts() {
    double y = 0;
    const auto addText = [&](const QString& text, const QFont& font, const QColor& color) -> Label* {
        if (text.isEmpty())
            return nullptr;
        const QRectF frame(kTextMargin, y, kTextWidth, textSize(text, font, kTextWidth, kLineSpacing).height());
        auto* label = m_contentView->add<Label>(frame, text, font, color, Qt::AlignCenter);
        label->setNumberOfLines(0);
        label->setLineSpacing(kLineSpacing);
        y = frame.bottom();
        return label;
    };

    y = kTitleTop;
    m_titleLabel = addText(m_title, boldSystemFont(18), m_colors.textColor);
    // With a title 20 points high the message starts at 28 + 20 + 12 = 60, without a title at 40.
    y = m_titleLabel ? y + kTextGap : kTopWithoutTitle;
    m_messageLabel = addText(m_message, systemFont(14), m_colors.textColor);
    if (!m_exmsg.isEmpty())
        y += kTextGap;
    m_exmsgLabel = addText(m_exmsg, systemFont(12), m_colors.exmsgColor);
    return y;
}

// Returns the bottom edge of the buttons, which is the given top if there are none.
double PLVUtilAlertView::layOutButtons(double top) {
    const int count = numberOfButtons();
    // The alert owns its cells, so those of the earlier layout are deleted here. The list then
    // gets one empty place per button, which addButton fills by index.
    qDeleteAll(m_buttons);
    m_buttons.fill(nullptr, count);
    m_rows = {};
    m_tables = {};
    if (count == 0)
        return top;

    // A hairline over the buttons, and between two side by side; it lies over the tables.
    const auto addStrip = [this, top](bool between) {
        // The line fills the lower half of a strip one point high and so ends where the buttons
        // begin. The upright line starts level with it and runs out of the strip, down to the
        // bottom of the row.
        auto* strip = m_contentView->add<View>(QRectF(0, top - 1, kPanelWidth, 1));
        strip->add<View>(QRectF(0, kLineWidth, kPanelWidth, kLineWidth))->setBackgroundColor(m_colors.separatorColor);
        if (between)
            strip->add<View>(QRectF(kPanelWidth / 2, kLineWidth, kLineWidth, kRowHeight + kLineWidth))
                ->setBackgroundColor(m_colors.separatorColor);
    };

    // Two buttons share one row, whether or not one of them cancels: index 0 on the left, index 1
    // on the right and bold by default.
    if (count == 2) {
        const double half = kPanelWidth / 2;
        addTable(ButtonTable, {0, top, half, kRowHeight});
        addTable(OtherTable, {half, top, half, kRowHeight});
        addButton(ButtonTable, 0, false, false);
        addButton(OtherTable, 1, true, false);
        addStrip(true);
        return top + kRowHeight;
    }

    // The other buttons stack, each over a line; the cancel button comes last, in a table of its own.
    const int others = static_cast<int>(m_otherButtonsTitles.size());
    // The cancel button takes index 0 though it is drawn last. With three others, the rows from
    // the top are 1, 2, 3 and 0, together 176 points high.
    const int first = hasCancelButton() ? 1 : 0;
    double bottom = top;
    if (others > 0) {
        addTable(ButtonTable, {0, top, kPanelWidth, kRowHeight * others});
        for (int row = 0; row < others; ++row) {
            // The lowest button is the bold one by default, so this holds for an other button only
            // if no cancel button follows.
            const bool last = row == others - 1 && !hasCancelButton();
            addButton(ButtonTable, first + row, last, others > 1 && !last);
        }
        bottom += kRowHeight * others;
    }
    if (hasCancelButton()) {
        addTable(OtherTable, {0, bottom, kPanelWidth, kRowHeight});
        addButton(OtherTable, cancelButtonIndex(), true, false);
        bottom += kRowHeight;
    }
    addStrip(false);
    return bottom;
}

TableView* PLVUtilAlertView::addTable(Table tag, const QRectF& frame) {
    auto* table = m_contentView->add<TableView>(frame);
    table->setTag(tag);
    table->setBackgroundColor(Qt::transparent);
    table->setScrollEnabled(false);
    table->setBounces(false);
    table->setSeparatorColor(Qt::transparent);
    table->setRowHeight(kRowHeight);
    table->setSource(this);
    // A row number counts within its own table, so m_rows turns it into the alert's button index.
    // A row without an entry is ignored.
    connect(table, &TableView::didSelect, this, [this, tag](IndexPath path) {
        if (const int index = m_rows[tag].value(path.row, kNoButton); index != kNoButton)
            tapButtonAtIndex(index);
    });
    m_tables[tag] = table;
    return table;
}

void PLVUtilAlertView::addButton(Table table, int index, bool boldByDefault, bool lineShown) {
    // A negative selected index leaves the default. Otherwise just the button with that index is
    // bold, and none is if the index lies past the last button.
    const bool bold = m_selectIndex < 0 ? boldByDefault : index == m_selectIndex;

    // The alert keeps its cells, so that the tables hand the same ones back whenever they lay out.
    auto* cell = new PLVModalItemTableViewCell(m_colors.separatorColor);
    cell->setParent(this);
    cell->setTag(index);
    cell->textLabel()->setText(buttonTitleAtIndex(index));
    cell->textLabel()->setFont(bold ? boldSystemFont(16) : systemFont(16));
    cell->setTintColor(m_colors.tintColor);
    cell->setSelectionColor(withAlpha(m_colors.separatorColor, 0.5));
    cell->setSeparatorHidden(true);
    cell->lineView()->setHidden(!lineShown);
    m_buttons[index] = cell;
    m_rows[table].append(index);
}

int PLVUtilAlertView::rowCount(TableView& table, int) {
    return static_cast<int>(m_rows.at(table.tag() == OtherTable ? OtherTable : ButtonTable).size());
}

TableViewCell* PLVUtilAlertView::cellForRow(TableView& table, IndexPath path) {
    // The row gives the button index and the index gives the cell. In a stack with a cancel
    // button, row 0 of the first table leads to cell 1.
    return m_buttons.value(m_rows.at(table.tag() == OtherTable ? OtherTable : ButtonTable).value(path.row));
}

void PLVUtilAlertView::tapButtonAtIndex(int index) {
    if (m_closing || index < 0 || index >= numberOfButtons())
        return;
    // A receiver of the click may delete the alert, and the guarded pointer then turns null. If
    // the receiver has merely dismissed it, the dismissal below returns at once.
    const QPointer alive(this);
    emit clickedButtonAtIndex(index);
    if (alive)
        dismissWithClickedButtonIndex(index);
}

// Lays everything out again with the title appended, so label pointers taken earlier no longer
// hold. With a cancel button and two others the new index is 3.
int PLVUtilAlertView::addButtonWithTitle(const QString& title) {
    setupWithTitle(m_title, m_message, m_exmsg, m_cancelButtonTitle, m_otherButtonsTitles + QStringList{title});
    return numberOfButtons() - 1;
}

int PLVUtilAlertView::firstOtherButtonIndex() const {
    return m_otherButtonsTitles.isEmpty() ? kNoButton : cancelButtonIndex() + 1;
}

QString PLVUtilAlertView::buttonTitleAtIndex(int index) const {
    if (hasCancelButton() && index == 0)
        return m_cancelButtonTitle;
    // With a cancel button, index 2 means the second of the other titles. An index outside the
    // list gives an empty string.
    return m_otherButtonsTitles.value(hasCancelButton() ? index - 1 : index);
}

// --- Changes ---

void PLVUtilAlertView::setTitle(const QString& title) {
    // Just the text of the label changes here, not its frame. If there was no title at the last
    // layout there is no label, and the new title is kept for the next layout. The two setters
    // below work alike.
    m_title = title;
    if (m_titleLabel)
        m_titleLabel->setText(title);
}

void PLVUtilAlertView::setMessage(const QString& message) {
    m_message = message;
    if (m_messageLabel)
        m_messageLabel->setText(message);
}

void PLVUtilAlertView::setExmsg(const QString& exmsg) {
    m_exmsg = exmsg;
    if (m_exmsgLabel)
        m_exmsgLabel->setText(exmsg);
}

// The highlight belongs to the label, so a new layout drops it and it must be set again.
void PLVUtilAlertView::setMessageHighlightInRange(qsizetype start, qsizetype length) {
    if (m_messageLabel && start >= 0 && length > 0)
        m_messageLabel->addRun({.start = start, .length = length, .color = m_colors.tintColor});
}

void PLVUtilAlertView::setSize(QSizeF size, bool animated) {
    // An animated size leaves out the button row, which is added here: 300 by 200 becomes 300 by
    // 244. Without animation the size is that of the whole panel.
    QRectF frame(QPointF(), animated ? size + QSizeF(0, kRowHeight) : size);
    frame.moveCenter(screenBounds().center());
    if (!animated) {
        m_panel->setFrame(frame);
        m_contentView->setFrame(m_panel->bounds());
        return;
    }

    // The frame has been centred already; this puts back just its top edge, so the panel grows or
    // shrinks downwards.
    if (m_keepTopAlignment)
        frame.moveTop(m_panel->y());
    animate({.duration = kSpring.settlingTime(), .springDamping = 1}, [&] {
        m_panel->setFrame(frame);
        if (View* content = m_contentView->subviews().value(0))
            content->setFrame(m_panel->bounds());
    });
}

// --- Showing and closing ---

void PLVUtilAlertView::show() {
    // A visible alert is not presented again, and one that is closing stays closed.
    if (m_visible || m_closing)
        return;

    emit willPresentAlertView();
    m_window->makeKeyAndVisible();
    m_window->arriveAsked();
    m_visible = true;

    springTo(m_backgroundView, Property::Alpha, 0, 1);
    springTo(m_panel, Property::Alpha, 0, 1);
    // The end of the scaling, whatever its flag says, reports the alert as presented.
    springTo(m_panel, Property::Scale, kOpeningScale, 1, [this](bool) { emit didPresentAlertView(); });
}

void PLVUtilAlertView::dismissWithClickedButtonIndex(int index, bool animated) {
    if (m_closing)
        return;

    // The flag is set before the signal, so a receiver that dismisses the alert again returns at
    // once and the index of the first call stands.
    m_closing = true;
    m_panel->setUserInteractionEnabled(false);
    emit willDismissWithButtonIndex(index);
    // An alert that was never shown has nothing to animate and finishes directly.
    if (!animated || !m_visible) {
        finishDismissal(index);
        return;
    }

    springTo(m_backgroundView, Property::Alpha, {}, 0);
    springTo(m_panel, Property::Alpha, {}, 0);
    springTo(m_panel, Property::Scale, {}, kClosingScale, [this, index](bool) { finishDismissal(index); });
}

void PLVUtilAlertView::finishDismissal(int index) {
    for (TableView* table : m_tables) {
        // A layout need not use both tables, and an unused one is null.
        if (table)
            table->clearSelection(false);
    }
    m_window->hide();
    m_visible = false;
    // An alert without a parent deletes itself. The deletion waits for the event loop, so the last
    // signal still leaves a living object.
    if (!parent())
        deleteLater();
    emit didDismissWithButtonIndex(index);
}

} // namespace pelio
