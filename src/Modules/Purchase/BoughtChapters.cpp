/*
 * Picks the chapters out of a purchase's reply that its own list of ids names, then writes them to
 * the book's online chapter files on the background queue.
 */
#include "Modules/Purchase/BoughtChapters.h"

#include "CommonLibs/Utilities/Json.h"
#include "Content/Chapters/ChapterFiles.h"
#include "Content/Chapters/PLVEncryptAndUncryptManager.h"
#include "Platform/System/Files.h"
#include "Platform/System/Queues.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace pelio {

void keepBoughtChapters(const QString& bookId, const QJsonValue& buyReplyData, std::function<void()> done) {
    const QJsonObject info = buyReplyData["info"].toObject();
    // These ids and the chapters' own both go through jsonText, so they are compared in the same
    // form.
    QStringList bought;
    for (const QJsonValue id : info["chapterIds"].toArray())
        bought.append(jsonText(id));

    QList<std::pair<QString, QByteArray>> files;
    for (const QJsonValue chapter : info["chapters"].toArray()) {
        const QString chapterId = jsonText(chapter["chapterId"]);
        const ChapterFiles paths(bookId, chapterId);
        // Only what was bought, under names that stay inside the book's folder.
        if (bought.contains(chapterId) && paths.isValid())
            files.append({paths.online, chapter["content"].toString().toUtf8()});
    }
    if (files.isEmpty())
        return done();

    Queue::background().run(
        [files] {
            for (const auto& [path, document] : files) {
                // A document that yields no text, or only part of a chapter, would take the place
                // of the whole one, so it is passed over; the remaining files are still written.
                if (PLVEncryptAndUncryptManager::onlineChapterText(document).isEmpty() ||
                    PLVEncryptAndUncryptManager::isPartialDocument(document))
                    continue;
                // The book may have no folder yet; mkpath also succeeds when the folder exists.
                QDir().mkpath(QFileInfo(path).path());
                writeFileAtomically(path, document);
            }
        },
        processOwner(), std::move(done));
}

} // namespace pelio
