#include "Platform/Services/Speech.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace pelio::test {
namespace {

double seconds(const Speech::Rendered& rendered) {
    return rendered.sampleRate ? double(rendered.samples.size()) / 2 / rendered.sampleRate : 0;
}

// The real voice, rendered without a sound card: both shipped voices speak Chinese and English, and a higher speed
// gives shorter speech.
TEST(Speech, TheEngineRendersBothShippedVoicesAtTheChosenSpeed) {
    const QString sentence = "从前有座山，山上有座庙，庙里有个老和尚在给小和尚讲故事。";
    for (const QString name : {"xiaoyan", "xiaochun"}) {
        const Speech::Rendered calm = Speech::renderWithEngine(sentence, {.name = name, .speed = 50});
        const Speech::Rendered fast = Speech::renderWithEngine(sentence, {.name = name, .speed = 100});
        EXPECT_GT(seconds(calm), 2.0) << name.toStdString();
        EXPECT_LT(seconds(calm), 20.0) << name.toStdString();
        EXPECT_LT(seconds(fast), seconds(calm) * 0.75) << name.toStdString();
        EXPECT_GT(seconds(Speech::renderWithEngine("Once upon a time.", {.name = name})), 0.5);
    }
    EXPECT_EQ(Speech::renderWithEngine(sentence, {.name = "nobody"}).sampleRate, 0);
}

} // namespace
} // namespace pelio::test
