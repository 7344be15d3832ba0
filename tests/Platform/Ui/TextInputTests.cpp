/*
 * Types into text fields and a text view through the ui driver and checks what they report, refuse
 * and show. Focus decides where keys go, so a test taps a field before it types. The hooks
 * shouldChange, shouldClear and shouldBeginEditing can each turn an action down, and the tests
 * check that the text or the focus then stays as it was. Fields stand 60 points apart and are 44
 * high, so no tap meets two of them.
 */
#include "Platform/System/Device.h"
#include "Platform/Ui/TextField.h"
#include "Platform/Ui/TextView.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

#include <QGuiApplication>
#include <QInputMethodEvent>

namespace pelio {
namespace {

TextField* addField(double y, const QString& placeholder = {}) {
    auto* field = ui::mainWindow()->add<TextField>(QRectF(15, y, 345, 44));
    field->setPlaceholder(placeholder);
    field->setBorder(1, Qt::lightGray);
    field->setTextInsets({10, 0, 4, 0});
    return field;
}

TEST(TextField, TakesKeysAndComposedChinese) {
    TextField* field = addField(100, "书名或作者");
    QStringList reports;
    QObject::connect(field, &TextField::textEdited, [&](const QString& text) { reports << text; });
    QObject::connect(field, &TextField::returnPressed, [&] { reports << "return"; });

    ui::tap("书名或作者");
    // Text still being composed, with nothing committed: it goes to the item in focus, as an input
    // method would send it. The placeholder hides although the field reports no edit yet.
    QInputMethodEvent composing("san ti", {});
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &composing);
    EXPECT_TRUE(field->isComposing());
    EXPECT_FALSE(ui::isShown("书名或作者"));

    ui::type("三体");
    ui::type("2");
    ui::pressKey(Qt::Key_Return);
    // Setting the text from code is no edit, so "by the app" is missing from the reports.
    field->setText("by the app");
    EXPECT_EQ(reports.join(' '), "三 三体 三体2 return");
}

TEST(TextField, UndoesAVetoedEditAndKeepsTheCaret) {
    TextField* field = addField(100);
    field->setText("aab");
    QStringList asked;
    field->shouldChange = [&](const TextChange& change) {
        // Written as start, length removed, replacement.
        asked << QString("%1,%2,%3").arg(change.start).arg(change.length).arg(change.replacement);
        return change.replacement != "x";
    };

    ui::tap(field);
    ui::pressKey(Qt::Key_Home);
    // The caret starts at 0. "a" gives "aaab" with the caret at 1; the text alone could not tell
    // where the new "a" went, so the start must come from the caret. "x" is refused and the caret
    // stays at 1, where "1" goes in and Backspace takes it out again.
    ui::type("ax1");
    ui::pressKey(Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "aaab");
    EXPECT_EQ(asked.join(' '), "0,0,a 1,0,x 1,0,1 1,1,");
}

TEST(TextField, HidesASecretAndClearsByItsButton) {
    TextField* field = addField(100, "密码");
    field->setSecure(true);
    field->setClearButton(TextField::ClearButton::WhileEditing);
    addField(160, "手机号/邮箱");
    addField(220)->setText("Pelio 阅读");
    // A known content, so that a copy from the secret field would show.
    Device::setPasteboardText("before");

    ui::tap(field);
    // While the field is empty its clear button stays away, even during editing.
    EXPECT_FALSE(ui::isShown("field.clear"));
    ui::type("secret");
    ui::screenshot("text-fields");
    ui::pressKey(Qt::Key_A, Qt::ControlModifier);
    ui::pressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Device::pasteboardText(), "before");

    field->shouldClear = [] { return false; };
    ui::tap("field.clear");
    EXPECT_EQ(field->text(), "secret");
    // An empty hook asks nothing and the clearing goes ahead.
    field->shouldClear = {};
    ui::tap("field.clear");
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(ui::isShown("密码"));
}

TEST(TextField, PassesTheFocusOnlyToFieldsThatCanTakeIt) {
    TextField* first = addField(100);
    TextField* disabled = addField(160);
    TextField* last = addField(220);
    disabled->setEnabled(false);
    ui::mainWindow()->onTap([] { ui::mainWindow()->endEditing(); });

    ui::tap(first);
    ui::type("a");
    // Tab passes over the disabled field to the last one.
    ui::pressKey(Qt::Key_Tab);
    ui::type("b");
    // A field that refuses to begin leaves the focus where it was, so "c" follows "b" in the last
    // field.
    first->shouldBeginEditing = [] { return false; };
    ui::tap(first);
    ui::type("c");
    EXPECT_EQ(first->text(), "a");
    EXPECT_EQ(last->text(), "bc");

    ui::tapAt({200, 500});
    EXPECT_FALSE(last->isEditing());
    ui::tap(last);
    // Disabling a field in the middle of editing ends the editing too.
    last->setEnabled(false);
    EXPECT_FALSE(last->isEditing());
}

TEST(TextView, KeepsTheCaretInSightAndScrollsWhenOnlyRead) {
    auto* view = ui::mainWindow()->add<TextView>(QRectF(15, 100, 345, 100));
    ui::tap(view);
    for (int line = 0; line < 10; ++line) {
        ui::type("一行字");
        ui::pressKey(Qt::Key_Return);
    }
    EXPECT_EQ(view->text().count('\n'), 10);
    EXPECT_GT(view->scrollView()->contentOffset().y(), 50);
    // The caret stands on the eleventh line, the last, so the view must be scrolled right to its
    // end.
    EXPECT_NEAR(view->scrollView()->contentOffset().y(), view->scrollView()->maximumOffset().y(), 1);

    view->setEditable(false);
    // The run colours the six blocks of the first line; they are solid, so a sample inside one
    // gives pure red.
    view->setText(QString("██████ log\n").repeated(40), {{.start = 0, .length = 6, .color = QColor(Qt::red)}});
    view->scrollView()->scrollToTop(false);
    EXPECT_EQ(ui::colorAt({27, 118}), QColor(Qt::red));
    ui::drag({200, 190}, {200, 120});
    // The offset equals the finger's way, 190 - 120, and the drag gives a read-only view no focus.
    EXPECT_EQ(view->scrollView()->contentOffset().y(), 70);
    EXPECT_FALSE(view->isEditing());
}

} // namespace
} // namespace pelio
