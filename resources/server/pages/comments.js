"use strict";

// The book's header and the title bar above it are one gradient: the app gets the bar's part as a picture and moves
// it with the page, fading its title in as the header goes.
const headerColors = ["#2f4a47", "#4d6f68"];
function paintHeader(header) {
    if (!header)
        return;
    const bar = JSON.parse(app("getAppChangeTitleSize") ?? '{"width": 1, "height": 0}');
    const canvas = make("canvas", { width: bar.width, height: bar.height + header.offsetHeight });
    const context = canvas.getContext("2d");
    const gradient = context.createLinearGradient(0, 0, 0, canvas.height);
    headerColors.forEach((color, index) => gradient.addColorStop(index, color));
    context.fillStyle = gradient;
    context.fillRect(0, 0, canvas.width, canvas.height);
    header.style.background = `linear-gradient(${headerColors[0]} -${bar.height}px, ${headerColors[1]})`;
    header.classList.add("painted");
    app("callAppChangeTitleBackground", { action: "open", imageData: canvas.toDataURL("image/png").split(",")[1] });
}

function listPage() {
    const bookId = route("bid");
    const openThread = mid => app("openAppBookCommentDetail", { messageId: String(mid) });
    const card = review => reviewCard(review, () => openThread(review.mid));
    const emptyNotice = () => notice(say("还没有书评", "No reviews yet"), say("来写下第一条吧", "Be the first to write one"));
    let list;
    let facts;
    let book = {};
    // The author, the average score and the number of reviews, as the server last gave them.
    const showFacts = (average, count) => {
        const score = average ? say(`${average.toFixed(1)} 分`, `${average.toFixed(1)} stars`) : "";
        facts.replaceChildren([book.author, score].filter(Boolean).map(fact => `${fact} · `).join(""),
            make("span", { id: "review-count" }, say(`${count} 条书评`, count === 1 ? "1 review" : `${count} reviews`)));
    };
    // The list and its figures as the server has them; a review just sent that it does not list yet stays on top.
    const showList = (data, sent = []) => {
        const missing = sent.filter(review => !data.comments.some(listed => String(listed.mid) === String(review.mid)));
        const reviews = [...missing, ...data.comments];
        list.replaceChildren(...(reviews.length ? reviews.map(card) : [emptyNotice()]));
        showFacts(data.average, reviews.length);
    };
    const load = () => fetchData("/comment/data/list", { bookId, ...caller });
    let last = { comments: [], average: 0 };
    const sent = [];
    let asked = 0;
    window.bookstore = {
        bookCover: () => ({
            // A review was sent and published: it shows at once, and the average and the count follow the server's
            // answer as soon as it comes. A slower, older answer does not win over a newer one.
            async addTempComment(review) {
                sent.unshift({ ...review, time: Date.now() / 1000 });
                showList(last, sent);
                const ask = ++asked;
                try {
                    const data = await load();
                    if (ask === asked)
                        showList(last = data, sent);
                } catch {
                    // The figures stay as they are until the page is opened again.
                }
            },
        }),
    };
    render(async () => {
        const [data] = await Promise.all([load(), loadEmoji()]);
        book = data.book ?? {};
        last = data;
        list = make(".list", { id: "comments" });
        facts = make("p");
        showList(data);
        return [make(".summary", jacket(book), make(".about", make("h1", book.name ?? ""), facts)), list];
    }).then(() => paintHeader(document.querySelector(".summary")));
}

// The book a thread is about, in the accent colour that says it can be tapped: it opens the book's cover.
function bookLink(book) {
    if (!book.name)
        return null;
    return make("button.book", { id: "thread-book", onclick: () => app("openAppBookCover", { bookId: book.id, webTitle: encodeURIComponent(book.name) }) },
        say(`《${book.name}》`, `“${book.name}”`));
}

function threadPage() {
    const mid = route("mid");
    let book = {};
    let replies;
    const item = (entry, isReply) => ({
        mid: String(entry.mid), cmt_uid: String(entry.cmt_uid ?? ""), acct_uid: String(entry.acct_uid ?? ""),
        cmt_name: entry.name ?? "", title: book.name ?? "", author: book.author ?? "",
        ...(isReply ? { replied_mid: String(entry.replied_mid ?? mid) } : {}),
    });
    const replyCard = reply => {
        const target = reply.replied_mid && reply.replied_mid !== mid
            ? make("span.answered", say(`回复 ${reply.replied_name ?? reply.replied_cmt_name ?? ""}`, `to ${reply.replied_name ?? reply.replied_cmt_name ?? ""}`))
            : null;
        const answer = make("button", { id: `reply-${reply.mid}`, onclick: () => app("clickReplyComment", item(reply, true)) },
            say("回复", "Reply"));
        return make(".comment", { id: `comment-${reply.mid}` }, avatar(reply),
            make(".body", writer(reply, target), commentText(reply.text), make(".meta", answer)));
    };
    window.bookstore = {
        bookCover: () => ({
            addTempReply(reply) {
                replies.querySelector(".notice")?.remove();
                replies.append(replyCard({ ...reply, name: reply.cmt_name, time: Date.now() / 1000 }));
            },
        }),
    };
    render(async () => {
        const [data] = await Promise.all([fetchData("/comment/data/thread", { mid, ...caller }), loadEmoji()]);
        if (!data.comment)
            return [notice(say("这条书评已不在了", "This review is gone"), say("它可能已被删除", "It may have been deleted"))];
        book = data.book ?? {};
        const root = data.comment;
        replies = make(".list", { id: "replies" }, root.replies.map(replyCard));
        if (!root.replies.length)
            replies.append(notice(say("还没有回复", "No replies yet"), say("说说你的看法", "Say what you think")));
        const answerRoot = make("button", { id: "reply-root", onclick: () => app("clickReplyComment", item(root, false)) },
            say("回复", "Reply"));
        setTimeout(() => app("clickReplyComment", item(root, false)));
        return [
            make(".thread", make(".comment", { id: `comment-${root.mid}` }, avatar(root),
                make(".body", writer(root, stars(Number(root.score))), commentText(root.text),
                    make(".meta", bookLink(book), answerRoot)))),
            make(".heading", say("全部回复", "All replies")),
            replies,
        ];
    });
}

function minePage() {
    render(async () => {
        const [data] = await Promise.all([fetchData("/comment/data/mine", caller), loadEmoji()]);
        if (!data.comments.length)
            return [notice(say("还没有写过书评", "You have written no reviews yet"), say("读完一本书，来说两句吧", "Tell others about a book you read"))];
        return data.comments.map(entry => {
            const state = entry.level === 1 ? null : make("span.state", say("审核中", "Waiting for checking"));
            const answered = entry.rootMid === entry.mid ? null
                : make("span.answered", say(`回复 ${entry.replied_name ?? ""}`, `Reply to ${entry.replied_name || "a review"}`));
            return make(".comment.pressable" + (entry.level === 1 ? "" : ".waiting"),
                { id: `comment-${entry.mid}`, onclick: () => app("openAppBookCommentDetail", { messageId: String(entry.rootMid) }) },
                make(".body", make(".writer", make("b.book", entry.book?.name ? say(`《${entry.book.name}》`, `“${entry.book.name}” `) : ""), answered, state,
                    make("time", when(entry.time))), stars(Number(entry.score)), commentText(entry.text)));
        });
    });
}

// One page for the three addresses: /comment/list, /comment/thread and /comment/mine.
const kind = location.pathname.split("/").pop();
document.body.classList.add(kind);
({ list: listPage, thread: threadPage, mine: minePage })[kind]?.();
