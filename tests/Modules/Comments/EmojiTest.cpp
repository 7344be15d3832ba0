/*
 * Follows emoji from the shipped package to the text view: tags such as [微笑] are looked up and
 * split out of a text, shown as pictures, and given back as tags on reading or copying. Two
 * lengths are in play. The view's text counts a picture as one character, while emojiText and
 * cutToLength count the whole tag, four characters for [微笑]. The board test checks where delete
 * keys land among pages of 24 places.
 */
#include "Modules/Comments/PLVEmojiBoardView.h"
#include "Modules/Comments/PLVEmojiManager.h"
#include "Modules/Comments/PLVEmojiTextView.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>

namespace pelio {
namespace {

const QString kSmile = "[微笑]";
const QString kGrin = "[大笑]";

// An unknown tag fails the test but yields a default item, so the caller runs on without reading
// an empty optional.
PLVEmojiItem emoji(const QString& tag) {
    auto item = PLVEmojiManager::convertToEmojiWithString(tag);
    EXPECT_TRUE(item) << tag.toStdString();
    return item.value_or(PLVEmojiItem{});
}

TEST(Emoji, TheShippedPackageHoldsFiftyDrawnEmojiWithTagsOfTheirOwn) {
    const auto& packages = PLVEmojiManager::emojiPackages();
    ASSERT_EQ(packages.size(), 1);
    const QList<PLVEmojiItem>& items = packages.first().emojis;
    ASSERT_EQ(items.size(), 50);
    // A set drops duplicates, so 50 entries at the end prove that no two emoji share a tag.
    QSet<QString> tags;
    for (const PLVEmojiItem& item : items) {
        EXPECT_FALSE(item.pngImage.isNull()) << item.emojiPng.toStdString();
        EXPECT_TRUE(item.emojiStr.startsWith('[') && item.emojiStr.endsWith(']'));
        tags.insert(item.emojiStr);
    }
    EXPECT_EQ(tags.size(), 50);
    EXPECT_FALSE(PLVEmojiItem::make(items.first().id, {}, true).deleteImage.isNull());
}

TEST(Emoji, KnownTagsBecomeEmojiAndOtherBracketsStayText) {
    struct Case {
        QString text;
        QStringList pieces; // emoji written as "<tag>"
    };
    // An open bracket does not swallow the tag after it: [ab[微笑]c gives [ab, the emoji and c. Two
    // tags side by side give two pieces with no empty text between them.
    for (const Case& c : {
             Case{"好看" + kSmile, {"好看", "<" + kSmile + ">"}},
             Case{"[未知]" + kSmile, {"[未知]", "<" + kSmile + ">"}},
             Case{"[ab" + kSmile + "c", {"[ab", "<" + kSmile + ">", "c"}},
             Case{"[微笑", {"[微笑"}},
             Case{"]" + kGrin + "[]", {"]", "<" + kGrin + ">", "[]"}},
             Case{kSmile + kSmile, {"<" + kSmile + ">", "<" + kSmile + ">"}},
         }) {
        // The angle brackets tell an emoji from a text piece of the same characters, so a known
        // tag left as text would not match.
        QStringList pieces;
        for (const auto& piece : PLVEmojiManager::splitTags(c.text))
            pieces << (piece.emoji ? "<" + piece.emoji->emojiStr + ">" : piece.text);
        EXPECT_EQ(pieces, c.pieces) << c.text.toStdString();
    }
}

TEST(Emoji, OnlyAJsonObjectOfTextsBecomesADictionary) {
    // An empty text is a valid value and counts towards the size. A single value of another type
    // rejects the whole object, as do an array, a bare string, broken JSON and empty input.
    const auto good = PLVEmojiManager::convertStringToDictionary(R"({"[微笑]":"smile.svg","a":""})");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->value("[微笑]"), "smile.svg");
    EXPECT_EQ(good->size(), 2);
    for (const QString& bad : {QString(R"({"a":1})"), QString("[\"a\"]"), QString("\"a\""), QString("{"), QString()})
        EXPECT_FALSE(PLVEmojiManager::convertStringToDictionary(bad)) << bad.toStdString();
    EXPECT_TRUE(PLVEmojiManager::emojiPackagePath().endsWith("emoji.bundle/PLVEmojiPackage.plist"));
    EXPECT_TRUE(PLVEmojiManager::emojiJsonPath().endsWith("emoji.bundle/emoji.json"));
}

TEST(Emoji, CuttingKeepsOnlyASplitTagWholeAndNeverSplitsACharacter) {
    const QString longText = QString(3018, u'字') + kSmile; // the tag far past 1600 carries nothing with it
    const QString straddling = QString(1598, u'字') + kSmile + QString(100, u'字'); // the tag at 1598 to 1601
    const QString unknown = QString(1598, u'字') + "[注]" + QString(100, u'字');
    const QString tagEarly = QString(10, u'字') + kSmile + QString(1690, u'字');
    const QString pair = QString(1599, u'a') + QString::fromUtf8("😀") + "b"; // the pair at 1599 and 1600
    struct Case {
        QString text;
        qsizetype n;
        qsizetype length;
    };
    // A cut at 1600 falls inside the known tag at 1598 to 1601, so it moves out to 1602. The
    // unknown [注] at 1598 to 1600 is plain text and gets cut. The surrogate pair at 1599 and 1600
    // would be halved, so there the cut moves back to 1599. A tag that ends before the cut changes
    // nothing.
    for (const Case& c : {Case{"短", 1600, 1}, Case{longText, 1600, 1600}, Case{straddling, 1600, 1602},
                          Case{unknown, 1600, 1600}, Case{tagEarly, 1600, 1600}, Case{pair, 1600, 1599}}) {
        EXPECT_EQ(PLVEmojiManager::cutToLength(c.text, c.n).size(), c.length) << c.text.size();
    }
}

TEST(Emoji, DeleteKeysEndEveryFullPageAndFollowAPartialOne) {
    struct Case {
        int emoji;
        int pages;
        QList<int> deleteKeys;
    };
    // A page holds 23 emoji and a delete key. With 24 emoji the first key is at 23, the last emoji
    // at 24 and its key at 25. With 50, keys stand at 23 and 47, four emoji take 48 to 51, and the
    // last key is at 52.
    for (const Case& c : {Case{23, 1, {23}}, Case{24, 2, {23, 25}}, Case{46, 2, {23, 47}}, Case{50, 3, {23, 47, 52}}}) {
        PLVEmojiPackage package{"pelio", {}, {}};
        for (int i = 0; i < c.emoji; ++i)
            package.emojis.append(PLVEmojiItem::make("pelio", {{"str", QString("[%1]").arg(i)}}, false));
        const QList<PLVEmojiItem> items = PLVEmojiBoardView::withDeleteKeys(package);
        QList<int> keys;
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].deleteBtn)
                keys << i;
        }
        EXPECT_EQ(keys, c.deleteKeys) << c.emoji;
        // Adding 23 before dividing rounds up: 53 items give 76 / 24 = 3 pages.
        EXPECT_EQ((items.size() + 23) / 24, c.pages) << c.emoji;
    }
    EXPECT_TRUE(PLVEmojiBoardView::withDeleteKeys({"empty", {}, {}}).isEmpty());
    // The delete key takes its icon from the package's own folder, whatever folder its emoji name.
    const QString shipped = PLVEmojiManager::emojiPackages().first().id;
    // The one emoji here has an empty package id, so a delete key that copied its neighbour's id
    // would fail the check below.
    const QList<PLVEmojiItem> keyed =
        PLVEmojiBoardView::withDeleteKeys({shipped, {}, {PLVEmojiItem::make({}, {}, false)}});
    ASSERT_EQ(keyed.size(), 2);
    EXPECT_EQ(keyed.last().id, shipped);
    EXPECT_FALSE(keyed.last().deleteImage.isNull());
}

TEST(EmojiTextView, ShowsTagsAsOneCharacterPicturesAndGivesThemBack) {
    auto* view = ui::mainWindow()->add<PLVEmojiTextView>(QRectF(0, 100, 375, 120));
    QStringList reports;
    QObject::connect(view, &TextInput::textEdited, [&](const QString& text) { reports << text; });
    const QString text = "[未知]好" + kSmile + kSmile + "\n第二行" + kGrin + "[哈";
    view->setEmojiText(text);
    EXPECT_EQ(view->emojiText(), text);
    // Both tags used are four characters long, so the three pictures shorten the text by 3 * 3 =
    // 9; the unknown tag and the open bracket keep their full length.
    EXPECT_EQ(view->text().size(), text.size() - 3 * (kSmile.size() - 1)) << "each emoji is one character";

    // A pick replaces the selection and leaves the caret after it; the delete key takes the whole emoji back.
    view->setEmojiText("甲乙丙");
    view->beginEditing();
    // Home and Right put the caret after 甲, and Right with Shift then selects 乙, which the pick
    // replaces.
    ui::pressKey(Qt::Key_Home);
    ui::pressKey(Qt::Key_Right);
    ui::pressKey(Qt::Key_Right, Qt::ShiftModifier);
    view->insertEmoji(emoji(kSmile));
    EXPECT_EQ(view->emojiText(), "甲" + kSmile + "丙");
    ui::type("丁");
    EXPECT_EQ(view->emojiText(), "甲" + kSmile + "丁丙");
    // Moves the caret from behind 丁 to just behind the picture, so that the delete key meets the
    // emoji.
    ui::pressKey(Qt::Key_Left);
    PLVEmojiItem deleteKey = emoji(kSmile);
    // The flag alone turns the item into a delete key; the tag it still carries must not be
    // inserted.
    deleteKey.deleteBtn = true;
    view->insertEmoji(deleteKey);
    EXPECT_EQ(view->emojiText(), "甲丁丙");
    // The pick, the typed 丁 and the delete key make three reports; setEmojiText and the caret
    // moves make none.
    EXPECT_EQ(reports.size(), 3);

    // A refused edit puts the pictures back as they were.
    view->setEmojiText(kSmile);
    // The result counts the picture as one character, so the emoji alone passes with 1 and the
    // added x is refused with 2.
    view->shouldChange = [](const TextChange& change) { return change.result.size() < 2; };
    ui::pressKey(Qt::Key_End);
    ui::type("x");
    EXPECT_EQ(view->emojiText(), kSmile);
    ui::screenshot("emoji-text-view");
}

TEST(EmojiTextView, TheClipboardCarriesTagsAndCompositionIsLeftAlone) {
    auto* from = ui::mainWindow()->add<PLVEmojiTextView>(QRectF(0, 100, 375, 80));
    auto* to = ui::mainWindow()->add<PLVEmojiTextView>(QRectF(0, 200, 375, 80));
    from->setEmojiText("看" + kSmile + "了");
    from->beginEditing();
    ui::pressKey(Qt::Key_A, Qt::ControlModifier);
    ui::pressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "看" + kSmile + "了");

    to->setEmojiText("[未知]");
    to->beginEditing();
    ui::pressKey(Qt::Key_End);
    ui::pressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(to->emojiText(), "[未知]看" + kSmile + "了");
    // The unknown tag stays four characters, and the paste adds three: 看, the picture and 了.
    EXPECT_EQ(to->text().size(), 4 + 3);

    // An empty clipboard pastes nothing, yet the host is told, as after any edit.
    QGuiApplication::clipboard()->clear();
    // Connected after the first paste, so the list holds just the report of the empty one.
    QStringList reports;
    QObject::connect(to, &TextInput::textEdited, [&](const QString& text) { reports << text; });
    ui::pressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(reports, QStringList({to->text()}));
    EXPECT_EQ(to->emojiText(), "[未知]看" + kSmile + "了");

    // What is being composed is not in the text, and a cut to the most waits until it is done.
    to->setEmojiText(QString(9, u'字'));
    // Sets preedit text without a commit, the state in which an input method is still composing.
    QInputMethodEvent composing("hao", {});
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &composing);
    to->updateMaxInput(9);
    EXPECT_TRUE(to->isComposing());
    EXPECT_EQ(to->text().size(), 9);
    ui::type("好");
    // The committed 好 makes ten characters; with the composition over, this call can cut back to
    // nine.
    to->updateMaxInput(9);
    EXPECT_EQ(to->emojiText(), QString(9, u'字'));
}

} // namespace
} // namespace pelio
