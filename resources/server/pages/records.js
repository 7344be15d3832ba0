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
                `${counted(book.chapters.length, "chapter", "chapters")} bought for ${beans(book.beans)}`)))));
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
        return [section(say(`已购 ${rows.length} 章`, `${counted(rows.length, "chapter", "chapters")} bought`), rows)];
    });
}

const channels = {
    store: () => say("应用商店充值", "App store recharge"),
    wechat: () => say("微信支付充值", "WeChat Pay recharge"),
    tolvex: () => say("Tolvex 充值", "Tolvex recharge"),
};

function monthsText(months) {
    return say(`包月 ${months} 个月`, `Membership, ${counted(months, "month", "months")}`);
}

function boughtText(line) {
    if (line.whole)
        return say(`购买全本《${line.name}》`, `Whole book: ${line.name}`);
    return say(`购买《${line.name}》${line.chapters} 章`, `${counted(line.chapters, "chapter", "chapters")} of ${line.name}`);
}

// What a line of the bill was for, and what it came to: beans in or out, and the yuan that a recharge cost.
function billLine(line) {
    const partner = say("合作平台", "Partner");
    const partnerBeans = value => `${Number(value).toFixed(2)}${say("书券", " partner vouchers")}`;
    const signed = (value, unit) => `${value > 0 ? "+" : value < 0 ? "−" : ""}${unit(Math.abs(value))}`;
    const yuan = value => say(`${Number(value).toFixed(2)} 元`, `¥${Number(value).toFixed(2)}`);
    switch (line.kind) {
    case "recharge":
        return [(channels[line.channel] ?? channels.store)(), `${signed(line.beans, beans)} · ${yuan(line.yuan)}`];
    case "membership":
        return [monthsText(line.months), signed(line.beans, beans)];
    case "partnerRecharge":
        return [`${partner} · ${say("充值", "Recharge")}`, `${signed(line.beans, partnerBeans)} · ${yuan(line.yuan)}`];
    case "partnerPurchase":
        return [`${partner} · ${boughtText(line)}`, signed(line.beans, partnerBeans)];
    case "gift":
        return [line.months ? say(`${monthsText(line.months)} · 赠送`, `${monthsText(line.months)} · Gift`)
            : say("签到奖励", "Sign-in prize"), signed(line.beans, beans)];
    default:
        return [boughtText(line), signed(line.beans, beans)];
    }
}

function showbilling() {
    render(async () => {
        const { bill } = await fetchData("/user/data/billing", caller);
        if (!bill.length)
            return [notice(say("还没有账单记录", "No records yet"),
                say("充值和消费会出现在这里", "Your recharges and spending show here"))];
        const rows = bill.map(line => {
            const [what, amount] = billLine(line);
            return make(".row", { id: `bill-${line.order}` }, make(".about", make("h3", what), make("p", amount),
                make("small", new Date(line.time * 1000).toLocaleString(say("zh-CN", "en")))));
        });
        return [section(say("充值和消费记录", "Recharges and spending"), rows)];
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
