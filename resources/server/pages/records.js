// The user's records: the books bought, the chapters bought in one book, and every purchase.
"use strict";

const beans = value => `${Number(value).toFixed(1)}${say("书豆", " beans")}`;

function nothingYet(hint) {
    return notice(say("还没有购买记录", "Nothing bought yet"), hint);
}

function showboughtbooks() {
    render(async () => {
        const { books } = await fetchData("/user/data/purchases", caller);
        if (!books.length)
            return [nothingYet(say("购买的书籍会出现在这里", "The books you buy show here"))];
        const rows = books.map(book => make(".row.pressable", {
            id: `bought-${book.bookId}`,
            onclick: () => app("openAppPurchasedChapter", { bookId: book.bookId, title: book.name }),
        }, make(".about", make("h3", book.name),
            make("p", say(`已购 ${book.chapters.length} 章，花费 ${beans(book.beans)}`,
                `${book.chapters.length} chapters bought for ${beans(book.beans)}`)))));
        return [section(say("已购书籍", "Books bought"), rows)];
    });
}

function showboughtchapters() {
    render(async () => {
        const bookId = route("bid");
        const { books } = await fetchData("/user/data/purchases", caller);
        const book = books.find(entry => entry.bookId === bookId);
        if (!book)
            return [nothingYet(say("这本书还没有购买章节", "No chapter of this book was bought"))];
        const rows = book.chapters.map(chapter => make(".row", { id: `chapter-${chapter.id}` }, make("h3", chapter.name)));
        return [section(say(`已购 ${rows.length} 章`, `${rows.length} chapters bought`), rows)];
    });
}

function showbilling() {
    render(async () => {
        const { purchases } = await fetchData("/user/data/purchases", caller);
        if (!purchases.length)
            return [nothingYet(say("消费记录会出现在这里", "Your purchases show here"))];
        const rows = purchases.map(purchase => make(".row", make(".about", make("h3", purchase.name),
            make("p", say(`${purchase.chapters} 章，${beans(purchase.beans)}`,
                `${purchase.chapters} chapters, ${beans(purchase.beans)}`)),
            make("small", new Date(purchase.time * 1000).toLocaleString(say("zh-CN", "en"))))));
        return [section(say("消费记录", "Purchases"), rows)];
    });
}

function showcoupons() {
    render(async () => {
        const { coupons } = await fetchData("/user/data/coupons", caller);
        if (!coupons.length)
            return [notice(say("还没有代金券", "No coupons yet"), say("领到的代金券会出现在这里", "Coupons you receive show here"))];
        const until = coupon => new Date(coupon.beanExpiredTime * 1000).toLocaleDateString(say("zh-CN", "en"));
        const rows = coupons.map(coupon => make(".row", make(".about", make("h3", beans(coupon.beanPrice)),
            make("small", say("有效期至 ", "Valid until ") + until(coupon)))));
        return [section(say("我的代金券", "My coupons"), rows)];
    });
}
