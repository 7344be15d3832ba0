"use strict";

// A narrow or short screen (the page is as high as the screen less the title bar and the bottom bar) gets a lower
// header and closer gaps, so that its first screen reaches where the contents begin and cuts no heading in half.
const isCompactScreen = matchMedia("(max-width: 340px), (max-height: 440px)").matches;
const headerHeight = isCompactScreen ? 172 : 196;
const headerColors = ["#2f4a47", "#4d6f68"];

// After a purchase, from the page or elsewhere: the price, the offer and the chapters' marks say what the reader holds
// now, and the app's bar hears of it too.
async function showHoldings() {
    try {
        const { book } = await fetchData("/store/data/book", { id: route("bid"), ...caller });
        if (!book)
            return;
        document.querySelector("header .price")?.replaceChildren(priceMark(book));
        document.querySelector(".holdings")?.replaceWith(holdings(book));
        report(book);
    } catch {
        // The marks stay as they were until the page is opened again.
    }
}

// What the app calls back.
const coverPage = {
    addedAppBookMark({ status }) {
        document.body.dataset.shelfStatus = status;
    },
    buyResult(text) {
        const { result } = JSON.parse(text);
        document.body.dataset.buyResult = result;
        if (result === "1")
            showHoldings();
    },
    // The page shows again after another screen, where the reader may have bought chapters.
    holdingsMayHaveChanged() {
        showHoldings();
    },
    // The page shows again after another screen, where the reader may have written a review.
    reviewsMayHaveChanged() {
        showReviews();
    },
};
window.bookstore = { bookCover: () => coverPage };
// The app calls this once a membership was bought from the page.
window.coverMonthlyBought = () => {
    document.body.dataset.monthly = "bought";
    showHoldings();
};

function priceMark(book) {
    return book.isBought ? say("已购买", "Bought") : priceText(book);
}

// A book of the membership offers it: members read it free.
function membership(book) {
    if (!book.isMonthly)
        return null;
    const join = make("button.join", { id: "join-monthly",
        onclick: () => app("callAppBuyMonthly", { callback: "coverMonthlyBought" }) });
    if (book.isMember) {
        join.append(say("续费", "Renew"));
        return make(".membership.member", { id: "member-reads-free" },
            make("span", say("你是包月会员，本书免费畅读", "You are a member: read this book free")), join);
    }
    join.append(say("开通包月", "Become a member"));
    return make(".membership", make("span", say("本书属于包月书库，会员免费畅读", "Members read this book free")), join);
}

// What a paid chapter is to this reader.
function chapterMark(book, chapter) {
    if (!chapter.isPaid)
        return null;
    if (chapter.isBought)
        return make("span.tag.bought", say("已购买", "Bought"));
    if (book.isMonthly && book.isMember)
        return make("span.tag.included", say("会员免费", "Members free"));
    // A chapter still for sale: "Paid" would read as bought already.
    return make("span.tag", say("付费", "Pay to read"));
}

// The parts of the page that follow what the reader has bought.
function holdings(book) {
    return make(".holdings", membership(book), contents(book));
}

// The title bar and the page's header are one gradient: the app gets it as a picture, and moves it with the page.
function paintHeader(header) {
    const bar = JSON.parse(app("getAppChangeTitleSize") ?? '{"width": 1, "height": 0}');
    const canvas = make("canvas", { width: bar.width, height: bar.height + headerHeight });
    const context = canvas.getContext("2d");
    const gradient = context.createLinearGradient(0, 0, 0, canvas.height);
    headerColors.forEach((color, index) => gradient.addColorStop(index, color));
    context.fillStyle = gradient;
    context.fillRect(0, 0, canvas.width, canvas.height);

    header.style.height = `${headerHeight}px`;
    header.style.background = `linear-gradient(${headerColors[0]} -${bar.height}px, ${headerColors[1]})`;
    app("callAppChangeTitleBackground", { action: "open", imageData: canvas.toDataURL("image/png").split(",")[1] });
}

function report(book) {
    const [first] = book.chapters;
    app("callAppBookCoverFinsh", {
        // A book of the partner platform names its id there too.
        type: book.source || "pelio",
        ...(book.externalbid ? { externalbid: book.externalbid } : {}),
        bookId: book.id,
        bookName: book.name,
        author: book.author || say("佚名", "Unknown"),
        imgUrl: book.cover || `${location.origin}/covers/none`,
        status: String(book.state),
        payMode: String(book.payMode),
        buyState: book.isBought ? "1" : "0",
        price: String(book.price),
        readTo: "1",
        cId: first.id,
        cName: first.name,
        desc: book.description,
        shareUrl: `${location.origin}${location.pathname}#!/bid/${encodeURIComponent(book.id)}/`,
    });
}

function contents(book) {
    const read = chapter => app("readPayBook", { bookId: book.id, cId: chapter.id, firstCid: book.chapters[0].id });
    const all = make("button.more", { id: "catalog", onclick: () => app("openAppBookCatalog", { bookId: book.id }) },
        say(`全部 ${book.chapterCount} 章`, `All ${book.chapterCount} chapters`));
    return section([say("目录", "Contents"), all], book.chapters.map(chapter =>
        make(".chapter.pressable", { id: `chapter-${chapter.id}`, onclick: () => read(chapter) },
            make("span", chapter.name), chapterMark(book, chapter))));
}

// How many of the book's reviews the cover shows; the rest are a tap on "All reviews" away.
const kCoverReviews = 3;

// The latest reviews, each opening its thread. Without them the section still offers to write one; a list that cannot
// be fetched leaves the way to all reviews.
function reviews(book, listed) {
    const all = make("button.more", { id: "comments", onclick: () => app("openAppBookCommentList", { bookId: book.id }) },
        listed?.length ? say(`全部书评（${listed.length}）`, `All reviews (${listed.length})`) : say("全部书评", "All reviews"));
    const write = make("button.pill", { id: "write-review",
        onclick: () => app("openAppBookMakeComment", { commentListBookId: book.id }) }, say("写书评", "Write a review"));
    const cards = (listed ?? []).slice(0, kCoverReviews).map(review =>
        reviewCard(review, () => app("openAppBookCommentDetail", { messageId: String(review.mid) })));
    const empty = listed && !listed.length ? make("p.none", say("还没有书评，来写下第一条吧", "No reviews yet. Be the first to write one")) : null;
    return Object.assign(section([say("书评", "Reviews"), all], make(".list.reviews", cards), empty, write),
        { id: "book-reviews" });
}

// The reviews as the server has them now; a list that cannot be fetched leaves the section as it was.
let shownBook;
async function showReviews() {
    const listed = shownBook && await bookReviews(shownBook.id);
    if (listed)
        document.getElementById("book-reviews")?.replaceWith(reviews(shownBook, listed));
}

async function bookReviews(bookId) {
    try {
        const [{ comments }] = await Promise.all([fetchData("/comment/data/list", { bookId, ...caller }), loadEmoji()]);
        return comments;
    } catch {
        return null;
    }
}

document.body.classList.toggle("compact", isCompactScreen);
render(async () => {
    const [{ book }, others, listed] = await Promise.all([fetchData("/store/data/book", { id: route("bid"), ...caller }),
        booksBesides(route("bid")), bookReviews(route("bid"))]);
    const more = others.length && section(say("你可能还喜欢", "You might also like"), bookStrip(others.slice(0, 8), "related"));
    if (!book)
        return [notice(say("没有找到这本书", "Book not found"), say("它可能已经下架", "It may have been withdrawn")), more];

    const header = make("header", jacket(book),
        make(".about", make("h1", book.name), make("p.author", book.author),
            // Each dot keeps to the fact before it, so that a wrapped line never starts with one.
            make("p.traits", [book.category, stateText(book), lengthText(book)].filter(Boolean)
                .flatMap((fact, index) => [index ? "\u00a0· " : "", make("span", fact)])),
            make("span.price", priceMark(book))));
    paintHeader(header);
    report(book);
    shownBook = book;
    return [
        header,
        make("section", make("p.blurb", book.description), make(".tags", book.tags.map(tag => make("span.tag", tag)))),
        holdings(book),
        reviews(book, listed),
        book.excerpt && section(say("开篇", "How it begins"),
            make(".excerpt", book.excerpt.split("\n").map(paragraph => make("p", paragraph)))),
        more,
    ];
});
