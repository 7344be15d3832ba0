// How reviews and replies look, on the comment pages and on a book's cover.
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
