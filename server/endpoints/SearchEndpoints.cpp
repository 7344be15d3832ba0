#include "server/Site.h"

#include <algorithm>
#include <memory>

namespace pelio::server {
namespace {

constexpr qsizetype kMostSuggestions = 10;
constexpr int kMostRecommendations = 35;

// Completions of a text being typed: the titles, authors, genres and tags of the books on offer that contain it.
Response suggest(Site& site, const QString& text) {
    QStringList words;
    if (!text.trimmed().isEmpty()) {
        for (const Book& book : site.library().books()) {
            if (book.isHidden)
                continue;
            for (const QString& word : book.searchWords()) {
                if (word.contains(text.trimmed(), Qt::CaseInsensitive) && !words.contains(word))
                    words.append(word);
            }
        }
    }
    return Response::json({{"status", 1}, {"data", QJsonArray::fromStringList(words.mid(0, kMostSuggestions))}});
}

// Titles to offer before anything is typed. Each call starts one book further on, so that asking again changes the
// set and its order.
Response recommend(Site& site, const Request& request, int& turn) {
    QList<const Book*> offered;
    for (const Book& book : site.library().books()) {
        if (!book.isHidden)
            offered.append(&book);
    }
    const int wanted = std::clamp(request.param("nums").toInt(), 0, kMostRecommendations);
    QJsonArray data;
    for (qsizetype i = 0; i < std::min<qsizetype>(wanted, offered.size()); ++i) {
        const Book book = offered[(i + turn) % offered.size()]->forReader(request.readsEnglish());
        data.append(QJsonObject{{"author", book.author},
                                {"title", book.name},
                                {"bookid", book.id},
                                {"tags", book.tags.join(',')},
                                {"category", book.category}});
    }
    ++turn;
    return Response::json({{"status", 1}, {"data", data}});
}

} // namespace

void addSearchEndpoints(Site& site) {
    site.route("/novel/i.php", [turn = std::make_shared<int>(0)](Site& site, const Request& request) {
        const QString action = request.param("do");
        if (action == "is_pay_sugs")
            return suggest(site, request.param("q"));
        if (action == "is_payreco")
            return recommend(site, request, *turn);
        return Response::error(404);
    });
}

} // namespace pelio::server
