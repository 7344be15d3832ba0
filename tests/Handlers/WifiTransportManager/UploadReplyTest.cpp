/*
 * Checks what a browser is told about uploaded files while the app may still be busy with them.
 * expect() gives an answer function for a file, and waitForTheApp() takes the callback that
 * resumes the reply. A file still open at that point becomes a question, whose later verdict is
 * looked up in the shared ImportQuestions.
 */
#include "Handlers/WifiTransportManager/UploadReply.h"
#include "Handlers/WifiTransportManager/ImportQuestions.h"
#include "Platform/System/Resources.h"

#include <gtest/gtest.h>

namespace pelio::test {
namespace {

// Empty when the question is unknown; the file name is fetched because the call fills it in, and
// then dropped.
std::optional<unsigned> statusAt(const QString& question) {
    QString fileName;
    const std::optional<ImportVerdict> verdict = ImportQuestions::shared().verdictAt(question, &fileName);
    return verdict ? std::optional(verdict->status) : std::nullopt;
}

} // namespace

// The browser is told what it can be told now, and where to learn the rest.
TEST(UploadReply, AFileTheAppTakesTooLongOverBecomesAQuestionWhoseFirstOutcomeCounts) {
    auto reply = std::make_shared<UploadReply>();
    const ImportAnswer first = reply->expect("a.txt");
    const ImportAnswer second = reply->expect("b.txt");
    int resumed = 0;
    ASSERT_TRUE(reply->waitForTheApp([] { return true; }, [&] { ++resumed; }));
    first(ImportOutcome::Imported);
    EXPECT_EQ(resumed, 0);

    reply->stopWaiting();
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(reply->status(), 202u);
    EXPECT_EQ(reply->message(), (localized("StringWifiReplyImported").arg("a.txt") + '\n' +
                                 localized("StringWifiReplyStillImporting").arg("b.txt"))
                                    .toUtf8());
    const QStringList questions = reply->questions();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(ImportQuestions::kPath));
    EXPECT_EQ(statusAt(questions[0]), 202u);

    // Asking is not final: it changes the message and leaves the question open. NotABook then
    // settles it as 415, and the Imported after it is ignored.
    second(ImportOutcome::Asking);
    QString fileName;
    EXPECT_EQ(ImportQuestions::shared().verdictAt(questions[0], &fileName)->messageKey, "StringWifiReplyAsking");
    EXPECT_EQ(fileName, "b.txt");
    second(ImportOutcome::NotABook);
    second(ImportOutcome::Imported);
    EXPECT_EQ(statusAt(questions[0]), 415u);
    EXPECT_EQ(resumed, 1);
    EXPECT_FALSE(statusAt(ImportQuestions::kPath.toString() + QString(32, QChar(u'0'))));
}

TEST(UploadReply, AnAskedFileIsAnsweredAtOnceAndAnAnswerNobodyGivesCountsAsNotTaken) {
    auto reply = std::make_shared<UploadReply>();
    // Held in an optional so that the test can destroy it without giving a final outcome.
    std::optional<ImportAnswer> answer = reply->expect("c.txt");
    int resumed = 0;
    ASSERT_TRUE(reply->waitForTheApp([] { return true; }, [&] { ++resumed; }));
    (*answer)(ImportOutcome::Asking);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(reply->status(), 202u);
    EXPECT_EQ(reply->message(), localized("StringWifiReplyAsking").arg("c.txt").toUtf8());
    const QString question = reply->questions().value(0);
    EXPECT_EQ(statusAt(question), 202u);

    // The reader's decision was still due, so letting the answer go turns the question from 202 to
    // 503.
    answer.reset();
    EXPECT_EQ(statusAt(question), 503u);
}

} // namespace pelio::test
