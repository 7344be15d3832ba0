"use strict";

document.body.classList.toggle("night", route("isnt") === "1");

render(async () => {
    const books = (await booksBesides(route("bid"))).slice(0, 3);
    return [
        books.length && section(say("接下来读什么", "What to read next"), bookStrip(books, "next")),
        make("button.pill", { id: "store", onclick: () => app("openAppBookStore") }, say("去书城逛逛", "Visit the store")),
    ];
});
