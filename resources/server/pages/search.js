"use strict";

render(async () => {
    const keyword = route("keyword");
    const { books } = await fetchData("/store/data/books", { keyword });
    if (books.length) {
        const count = say(`找到 ${books.length} 本书`, books.length === 1 ? "1 book" : `${books.length} books`);
        return [make("section", make("p.count", count), books.map(book => bookRow(book, "search")))];
    }
    return [
        notice(say(`没有找到“${keyword}”`, `Nothing for “${keyword}”`), say("换个关键词试试", "Try another word")),
        section(say("不妨看看", "You might like"), bookStrip(await booksBesides(""), "suggested")),
    ];
});
