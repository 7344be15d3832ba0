#pragma once

#include <QJsonObject>

// The ways from a cover page to its book's comments.
namespace pelio {

class PLVWebViewController;

void openCommentList(const QString& bookId, const QJsonObject& book);
void openCommentThread(const QJsonObject& request);
// Asks for a login first. After a comment was sent, opens the list of `listBookId` unless that is empty.
void openCommentEditor(PLVWebViewController& page, const QJsonObject& book, const QString& listBookId);

} // namespace pelio
