#pragma once

#include <QMap>
#include <QString>

namespace pelio {

// The fields of a form or a query, ordered by name. Numbers travel as their decimal text.
using RequestParams = QMap<QString, QString>;

enum class PLVRequestMethod { Get = 0, Post = 1, Head = 2, Put = 3, Delete = 4, Patch = 5 };

enum class PLVRequestEncryptType {
    None = -1,
    // The listed parameters are scrambled, and so is the whole reply.
    Body = 1,
    // The listed parameters are scrambled, and so is the reply's "data" member.
    DataMember = 2,
};

// Chooses the hosts that a request tries and the configured address that serves when none is known.
enum class PLVRequestBusinessType {
    Book = 0,
    Account = 1,
    AppInfo = 2,
    General = 3,
    BookMark = 4,
    Notice = 5,
    Fonts = 6,
    Spend = 7,
    Coupon = 8,
    Launch = 9,
    Partner = 10,
    SignIn = 11,
    Comment = 12,
    Pay = 13,
    // For requests that override baseUrl().
    Statistics = 14,
};

} // namespace pelio
