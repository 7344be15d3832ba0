"use strict";

function when(seconds) {
    const date = new Date(seconds * 1000);
    const pad = number => String(number).padStart(2, "0");
    return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

// Tags of the app's emoji, and the pictures that stand for them.
let emojiPictures = {};
async function loadEmoji() {
    emojiPictures = await fetchData("/comment/data/emoji").catch(() => ({}));
}

// A comment's text, its known tags shown as the app shows them; other brackets stay text.
function commentText(text) {
    const parts = [];
    let done = 0;
    for (const match of (text ?? "").matchAll(/\[[^\[\]]*\]/g)) {
        const picture = emojiPictures[match[0]];
        if (!picture)
            continue;
        parts.push(text.slice(done, match.index), make("img.emoji", { src: picture, alt: match[0] }));
        done = match.index + match[0].length;
    }
    parts.push((text ?? "").slice(done));
    return make("p.text", parts.filter(part => part !== ""));
}

function avatar(entry) {
    const photo = entry.cmt_photo;
    return make(".avatar", photo ? make("img", { src: photo, alt: "" }) : (entry.name || entry.cmt_name || "读").slice(0, 1));
}

function stars(score) {
    if (!(score > 0))
        return null;
    return make("span.stars", "★".repeat(score), make("span.off", "★".repeat(Math.max(0, 5 - score))));
}

function writer(entry, ...more) {
    return make(".writer", make("b", entry.name || entry.cmt_name || say("读者", "Reader")), ...more,
        entry.time && make("time", when(entry.time)));
}

function reviewCard(review, onclick) {
    const replies = review.replies?.length
        ? make(".meta", make("span", say(`${review.replies.length} 条回复`, counted(review.replies.length, "reply", "replies"))))
        : null;
    return make(".comment.pressable", { id: `comment-${review.mid}`, onclick }, avatar(review),
        make(".body", writer(review, stars(Number(review.score))), commentText(review.text), replies));
}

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
    let list;
    let count = 0;
    const countText = () => say(`${count} 条书评`, count === 1 ? "1 review" : `${count} reviews`);
    window.bookstore = {
        bookCover: () => ({
            addTempComment(review) {
                list.querySelector(".notice")?.remove();
                list.prepend(reviewCard({ ...review, time: Date.now() / 1000 }, () => openThread(review.mid)));
                count += 1;
                document.getElementById("review-count").textContent = countText();
            },
        }),
    };
    render(async () => {
        const [data] = await Promise.all([fetchData("/comment/data/list", { bookId, ...caller }), loadEmoji()]);
        const book = data.book ?? {};
        list = make(".list", { id: "comments" }, data.comments.map(review => reviewCard(review, () => openThread(review.mid))));
        if (!data.comments.length)
            list.append(notice(say("还没有书评", "No reviews yet"), say("来写下第一条吧", "Be the first to write one")));
        const average = data.average ? say(`${data.average.toFixed(1)} 分`, `${data.average.toFixed(1)} stars`) : "";
        count = data.comments.length;
        return [
            make(".summary", jacket(book), make(".about", make("h1", book.name ?? ""),
                make("p", [book.author, average].filter(Boolean).map(fact => `${fact} · `).join(""),
                    make("span", { id: "review-count" }, countText())))),
            list,
        ];
    }).then(() => paintHeader(document.querySelector(".summary")));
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
                    make(".meta", make("span.book", book.name ? say(`《${book.name}》`, `“${book.name}”`) : ""), answerRoot)))),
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
