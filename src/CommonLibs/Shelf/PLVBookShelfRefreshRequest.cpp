/*
 * Turns the online shelf into a JSON question for the server and filters the reply. The
 * constructor picks the books and keeps them as text, so later changes to the shelf do not alter a
 * request already made. The timestamp and sign are added when the arguments are asked for. Entries
 * that pass the shape check come out keyed by book id, which is how the shelf finds its books
 * again.
 */
#include "CommonLibs/Shelf/PLVBookShelfRefreshRequest.h"

#include "CommonLibs/Models/ContentPorts.h"
#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Port.h"

#include <QJsonDocument>

namespace pelio {
namespace {

constexpr qsizetype kMostBooksInBackground = 101;
constexpr float kNearlyFinished = 0.95F;

bool isReadNearlyToItsEnd(const PLVBookModel& book) {
    const ReadingInfoPtr record = port<ReadingRecordSource>().readingRecord(book.bookID);
    // A book without a reading record counts as not read to its end.
    return record && record->readingProgress >= kNearlyFinished;
}

bool isUpdateEntry(const QJsonObject& entry) {
    return hasJsonShape(entry, {{"bookId", JsonKind::Text},
                                {"bookName", JsonKind::Text},
                                {"anyUpTime", JsonKind::Number},
                                {"updateType", JsonKind::Text},
                                {"updateChapterNum", JsonKind::Number},
                                {"hide", JsonKind::Number},
                                {"readIsOpen", JsonKind::Number}});
}

} // namespace

PLVBookShelfRefreshRequest::PLVBookShelfRefreshRequest(const BookList& onlineBooks, bool sendByBackgroundFetch)
    : PLVCustomRequest(PLVRequestBusinessType::Book) {
    QJsonArray checked;
    for (const BookPtr& book : onlineBooks) {
        if (book->isMiguBook() || book->bookState == BookState::Finished || !book->canRead())
            continue;
        // The limit is tested first, so once it is reached no more reading records are looked up.
        // The first matches in shelf order win.
        if (sendByBackgroundFetch && (checked.size() >= kMostBooksInBackground || !isReadNearlyToItsEnd(*book)))
            continue;
        checked.append(
            QJsonObject{{"bookId", book->bookID}, {"chapterNum", book->chapterNumber}, {"anyUpTime", book->anyUpTime}});
    }
    if (!checked.isEmpty())
        m_checkBooks = QString::fromUtf8(QJsonDocument(checked).toJson(QJsonDocument::Indented).trimmed());
}

RequestParams PLVBookShelfRefreshRequest::requestArgument() const {
    RequestParams params{{"checkBooks", m_checkBooks}, {"timestamp", timeStampStr()}};
    // The right side is evaluated before "sign" is inserted, so the signature covers the other two
    // fields and not itself.
    params["sign"] = requestSignParamOnlyValue(params, appConfig("signShelfUpdate"));
    return params;
}

std::optional<QJsonObject> PLVBookShelfRefreshRequest::responseBusinessObject() const {
    const QJsonObject reply = PLVCustomRequest::responseBusinessObject().value_or(QJsonObject());
    // A missing "data" object is a failure, while an empty one is a valid answer that names no
    // books.
    if (!reply["data"].isObject())
        return std::nullopt;

    QJsonObject entries;
    const QJsonObject data = reply["data"].toObject();
    for (auto sent = data.begin(); sent != data.end(); ++sent) {
        QJsonObject entry = sent.value().toObject();
        if (isUpdateEntry(entry)) {
            // The key wins over the id inside the entry, so the two agree.
            entry["bookId"] = sent.key();
            entries[sent.key()] = entry;
        }
    }
    return entries;
}

} // namespace pelio
