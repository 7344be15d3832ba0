#pragma once

#include "server/Library.h"

// Turns a plain text into a book's volumes and chapters.
namespace pelio::server {

// UTF-8, UTF-16 with a byte-order mark, or else GB18030. Empty when it is none of them.
QString decodeManuscript(const QByteArray& bytes);

// Lines such as "第三章 雨" or "Chapter 3" begin a chapter, and "第一卷 春" a volume. Text without headings, and a
// chapter of unreasonable length, is cut into parts.
void fillChapters(Book& book, const QString& text, qint64 firstChapterId);

// Without a name it is the one volume of a book that has none.
void appendVolume(Book& book, const QString& name = {});

} // namespace pelio::server
