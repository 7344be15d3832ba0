#include "App/Launch/PLVLogViewController.h"
#include "CommonLibs/Statistics/PLVLogManager.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "Platform/Ui/ScrollView.h"
#include "Platform/Ui/TextView.h"
#include "support/AppHarness.h"

#include <QRegularExpression>

namespace pelio::test {
namespace {

QList<QColor> lineColors(const QString& text) {
    QList<QColor> colors;
    for (const TextRun& run : PLVLogViewController::parseAttributedText(text))
        colors << *run.color;
    return colors;
}

} // namespace

TEST(DeveloperLog, ColoursEachLineByTheLevelAboveIt) {
    const QColor red(0xff0000), blue(0x0000ff), darkGray(0x555555), brown(0x996633), gray(0x808080);
    EXPECT_EQ(lineColors("x [Error]| a\n  more of a\nx [Info] | b"), (QList{red, red, blue}));
    EXPECT_EQ(lineColors("before\nx [Warn] | c\n"), (QList{darkGray, brown, brown}));
    EXPECT_EQ(lineColors("[Verb] | d"), QList{gray});
    EXPECT_TRUE(PLVLogViewController::parseAttributedText("").isEmpty());

    const QList<TextRun> runs = PLVLogViewController::parseAttributedText("ab\n\ncde");
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[2].start, 4);
    EXPECT_EQ(runs[2].length, 3);
}

TEST(DeveloperLog, TheDeveloperSwitchWritesEveryLevelAndOpensTheViewer) {
    App app;
    app.launch({.options = {.developer = true}});
    Log::debug("Probe", "a debug line");
    Log::warning("Probe", "a warning");
    const QString log = QString::fromUtf8(readFile(PLVLogManager::currentLogPath()).value_or(""));
    static const QRegularExpression line(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} \S* \[Warn\] \| \[Probe\] a warning$)",
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(log.contains(line)) << log.toStdString();
    EXPECT_TRUE(log.contains("[Debug]| [Probe] a debug line"));

    ASSERT_TRUE(ui::waitForView("log.text"));
    auto* viewer = app.topScreen<PLVLogViewController>();
    ASSERT_TRUE(viewer);
    viewer->reloadshowLogTextView();
    step(1s);
    ui::screenshot("developer-log");
    auto* text = ui::find<TextView>("log.text");
    ui::tap("log.top");
    EXPECT_EQ(text->scrollView()->contentOffset().y(), 0);
    ui::tap("log.bottom");
    EXPECT_EQ(text->scrollView()->contentOffset().y(), text->scrollView()->contentSize().height());
    ui::tap("log.close");
    step(1s);
    EXPECT_FALSE(ui::isShown("log.text"));
}

} // namespace pelio::test
