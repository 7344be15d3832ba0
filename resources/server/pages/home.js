"use strict";

function feature(book) {
    return make(".feature.pressable", opening(book, "feature"),
        make(".about", make("small", say("今日推荐", "Today's pick")), make("h1", book.name), make("p", book.description)),
        jacket(book));
}

// All books, under a row of genres that narrows them down.
function browser(books) {
    const list = make(".list");
    const genres = ["", ...new Set(books.map(book => book.category).filter(Boolean))];
    const chips = genres.map(genre => make("button.chip", { onclick: () => choose(genre) }, genre || say("全部", "All")));

    function choose(genre) {
        chips.forEach((chip, index) => chip.classList.toggle("chosen", genres[index] === genre));
        list.replaceChildren(...books.filter(book => !genre || book.category === genre).map(book => bookRow(book, "all")));
    }

    choose("");
    return section(say("分类浏览", "Browse"), make(".chips", chips), list);
}

render(async () => {
    const { books } = await fetchData("/store/data/books");
    if (!books.length)
        return [notice(say("书城还没有书", "No books yet"), say("请稍后再来看看", "Please come back later"))];

    const today = Math.floor(Date.now() / 86400000);
    const free = books.filter(book => book.payMode <= 0);
    return [
        feature(books[today % books.length]),
        free.length && section(say("免费畅读", "Free to read"), bookStrip(free.slice(0, 12), "free")),
        browser(books),
    ];
});
