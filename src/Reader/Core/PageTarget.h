#pragma once

#include <QString>

#include <variant>

namespace pelio {

struct AtPage {
    static constexpr qint64 kLast = -1;
    qint64 index = 0;
};

// A link target inside the chapter; an empty or unknown one means the chapter's start.
struct AtUri {
    QString uri;
};

struct AtBookmark {
    qint64 type = 0;
    qint64 position = 0;
};

// Which page of a chapter is wanted.
using PageTarget = std::variant<AtPage, AtUri, AtBookmark>;

// Why the page was made: a chapter shown again so that the purchase that was open when it went can go on.
enum class PageCreateOption { None = 0, ResumePurchase = 1, ResumeMonthly = 2 };

} // namespace pelio
