"use strict";

// The books that the membership includes, which members read free.
render(async () => {
    const { books } = await fetchData("/store/data/books");
    const included = books.filter(book => book.isMonthly);
    if (!included.length)
        return [notice(say("包月书库暂无书籍", "No member books yet"), say("敬请期待", "More are coming"))];
    return [section(say("会员免费畅读", "Free to members"), included.map(book => bookRow(book, "monthly")))];
});
