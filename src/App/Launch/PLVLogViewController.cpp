/*
 * Shows the log file as coloured text under a bar of buttons. Loading builds the text view and the
 * bar, then reads the file into a kept string, which is cut into one colour run per line and
 * handed to the text view together with those runs. The left-hand buttons close the screen or
 * scroll it; the right-hand ones close it first and then push a page on the main navigation.
 */
#include "App/Launch/PLVLogViewController.h"

#include "App/Developer/PLVCustomViewController.h"
#include "App/Developer/PLVOpenBookViewController.h"
#include "CommonLibs/Statistics/PLVLogManager.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/TextView.h"
#include "Shared/Navigator.h"

#include <algorithm>

namespace pelio {
namespace {

// The bar keeps below the status strip, whose clock would otherwise sit among its titles.
constexpr double kBarTop = kStatusBarHeight;
constexpr double kBarHeight = 40;
// The log starts under the bar, so that no line scrolls under the bar's titles or the status strip's clock; the bar
// can then stay half-clear.
constexpr double kTextTop = kBarTop + kBarHeight;
constexpr QMarginsF kTextInsets{5, 6, 5, 8};
constexpr double kButtonSide = 35;
constexpr double kButtonTitlePadding = 8; // a longer title than the square holds widens its button
constexpr double kPageButtonWidth = 60;
constexpr double kBarEndMargin = 5;
constexpr double kBarAlpha = 0.5;

struct LevelColor {
    const char* tag;
    QColor color;
};

// A tag counts wherever it stands in a line, and the first match in this order wins: a line
// holding both "[Info]" and "[Error]" is blue.
const LevelColor kLevelColors[] = {
    {"[Verb]", colorWithHex(0x808080)}, {"[Debug]", colorWithHex(0x000000)}, {"[Info]", colorWithHex(0x0000ff)},
    {"[Warn]", colorWithHex(0x996633)}, {"[Error]", colorWithHex(0xff0000)},
};
// For lines ahead of the first tagged one, such as the tail of a message whose start is not in the
// file.
const QColor kBeforeAnyLevel = colorWithHex(0x555555);

} // namespace

// Positions count the string's UTF-16 units, and the newlines themselves belong to no run. "[Info]
// a\nb" gives a run at 0 of length 8 and one at 9 of length 1, both blue. Empty text gives no
// runs, while a newline at the very end adds a last run of length 0.
QList<TextRun> PLVLogViewController::parseAttributedText(const QString& text) {
    QList<TextRun> runs;
    if (text.isEmpty())
        return runs;
    QColor color = kBeforeAnyLevel;
    qsizetype position = 0;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        for (const LevelColor& level : kLevelColors) {
            if (line.contains(QLatin1StringView(level.tag))) {
                color = level.color;
                break;
            }
        }
        runs.append({.start = position, .length = line.size(), .color = color});
        // The extra 1 steps over the newline that the split took out; without it each later run
        // would start one place too early for every line before it.
        position += line.size() + 1;
    }
    return runs;
}

// The text view has to exist before the reload, which writes to it without a check.
void PLVLogViewController::viewDidLoad() {
    initLogTextView();
    initFunctionButton();
    Log::debug("Log", PLVLogManager::currentLogPath());
    reloadshowLogTextView();
}

void PLVLogViewController::initLogTextView() {
    const QRectF bounds = view()->bounds();
    // Only the top edge moves down, so the view loses that much height and still ends at the
    // bottom of the screen.
    m_showLogTextView = view()->add<TextView>(bounds.adjusted(0, kTextTop, 0, 0));
    m_showLogTextView->setName("log.text");
    m_showLogTextView->setEditable(false);
    m_showLogTextView->setTextInsets(kTextInsets);
}

void PLVLogViewController::initFunctionButton() {
    auto* bar = view()->add<View>(QRectF(0, kBarTop, view()->width(), kBarHeight));
    bar->setBackgroundColor(RGBColorFromHexString(u"#ffffff", kBarAlpha));
    // A button without an action closes the screen.
    const struct {
        double x;
        const char* name;
        const char* key;
        void (PLVLogViewController::*action)();
    } buttons[] = {
        {20, "log.close", "StringLogClose", nullptr},
        {100, "log.top", "StringLogTop", &PLVLogViewController::gotTopTop},
        {150, "log.bottom", "StringLogBottom", &PLVLogViewController::gotTopBottom},
    };
    for (const auto& [x, name, key, action] : buttons) {
        auto* button = bar->add<Button>(QRectF(x, 0, kButtonSide, kButtonSide));
        button->setName(name);
        button->setTitle(localized(key));
        button->setTitleColor(colorWithHex(0x0000ff));
        button->setFont(appFont(13));
        const double titleWidth = button->titleLabel()->sizeThatFits({bar->width(), kButtonSide}).width();
        // A title 20 points wide needs 28, so the button stays at 35; one 40 points wide makes it
        // 48.
        button->setWidth(std::max(kButtonSide, titleWidth + kButtonTitlePadding));
        // The action is copied into the handler, because the table is local and gone by the time
        // of a tap.
        button->onClick([this, action = action] {
            if (action)
                (this->*action)();
            else
                dismiss(true);
        });
    }

    // The pages for trying components by hand open only from here, from the end of the bar, which narrow screens
    // leave little room for.
    const struct {
        int fromEnd;
        const char* name;
        const char* key;
        ViewController* (*make)();
    } pages[] = {
        {2, "log.tests", "StringLogTestPage", []() -> ViewController* { return new PLVCustomViewController; }},
        {1, "log.openbook", "StringLogOpenBookPage", []() -> ViewController* { return new PLVOpenBookViewController; }},
    };
    for (const auto& [fromEnd, name, key, make] : pages) {
        // Counted from the right end: on a bar 375 points wide the buttons start at 250 and 310,
        // and the last ends 5 points short of the edge.
        const double x = bar->width() - kBarEndMargin - fromEnd * kPageButtonWidth;
        auto* button = bar->add<Button>(QRectF(x, 0, kPageButtonWidth, kButtonSide));
        button->setName(name);
        button->setTitle(localized(key));
        button->setTitleColor(colorWithHex(0x0000ff));
        button->setFont(appFont(13));
        button->onClick([this, make = make] {
            // The page is made only once the dismissal reports back and a navigation controller is
            // there to take it, so none is left without an owner. The inner function holds only
            // the maker, not this controller, which may be gone by then.
            dismiss(true, [make] {
                if (NavigationController* navigation = port<Navigator>().mainNavViewController())
                    navigation->pushViewController(make());
            });
        });
    }
}

void PLVLogViewController::reloadshowLogTextView() {
    // A missing or unreadable file leaves what was read before.
    if (const auto content = readFile(PLVLogManager::currentLogPath())) {
        const QString text = QString::fromUtf8(*content);
        // Decoding puts a replacement character in place of bytes that are not valid UTF-8, so
        // encoding the result again gives the same bytes only for a well-formed file. Any other
        // file leaves the earlier text standing.
        if (text.toUtf8() == *content)
            m_logContetnString = text;
    }
    // The runs index into this very string, so both have to come from the same one.
    m_showLogTextView->setText(m_logContetnString, parseAttributedText(m_logContetnString));
    m_showLogTextView->scrollToEnd();
}

void PLVLogViewController::gotTopTop() {
    m_showLogTextView->scrollView()->setContentOffset({0, 0});
}

void PLVLogViewController::gotTopBottom() {
    m_showLogTextView->scrollView()->setContentOffset({0, m_showLogTextView->scrollView()->contentSize().height()});
}

} // namespace pelio
