// What all pages share: the bridge, the two languages, and the ways in which a book is shown.
"use strict";

const isChinese = navigator.language.startsWith("zh");
const say = (chinese, english) => (isChinese ? chinese : english);
// "1 reply", "2 replies": an English count with its noun in the number it takes.
const counted = (count, one, many) => `${count} ${Number(count) === 1 ? one : many}`;

// Who is reading: the app names its user, its device and its serial in the page's address, and the server checks them
// together.
const caller = (() => {
    const query = new URLSearchParams(location.search);
    return { user_id: query.get("user_id") ?? "", imei: query.get("imei") ?? "", sn: query.get("sn") ?? "" };
})();

// Calls the app. In an ordinary browser there is none, and nothing happens.
function app(method, argument) {
    return window.anPelioForPlWebJS?.[method](JSON.stringify(argument));
}

// make("p.note", { onclick }, "text", child): an element with classes, properties and children. Texts stay texts.
function make(selector, ...parts) {
    const [tag, ...classes] = selector.split(".");
    const element = document.createElement(tag || "div");
    element.classList.add(...classes);
    for (const part of parts.flat().filter(Boolean)) {
        if (typeof part === "string" || part instanceof Node)
            element.append(part);
        else
            Object.assign(element, part);
    }
    return element;
}

// The value after `name` in an address that ends like "#!/bid/100/isnt/0".
function route(name) {
    const steps = location.hash.split("/").slice(1);
    const index = steps.findIndex((step, position) => position % 2 === 0 && step === name);
    return index < 0 ? "" : decodeURIComponent(steps[index + 1] ?? "");
}

// A request that is not answered within the wait fails like any other; the engine may lack AbortSignal.timeout.
const kDataWait = 20000;

async function fetchData(path, query = {}, options = {}) {
    const parameters = Object.entries(query).map(([name, value]) => `${name}=${encodeURIComponent(value)}`);
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), kDataWait);
    try {
        const reply = await fetch(`${path}?${parameters.join("&")}`, { signal: abort.signal, ...options });
        if (!reply.ok)
            throw new Error(`status ${reply.status}`);
        return await reply.json();
    } finally {
        clearTimeout(timer);
    }
}

function notice(title, hint, ...more) {
    return make(".notice", make("h3", title), make("p", hint), more);
}

// Fills the page with what `build` gives, or with an offer to try again.
async function render(build) {
    try {
        document.body.replaceChildren(...(await build()).filter(Boolean));
        app("controlAppPageActive", { loading: "hide", loadError: "hide" });
    } catch {
        const retry = make("button.pill", { onclick: () => render(build) }, say("重试", "Try again"));
        document.body.replaceChildren(
            notice(say("加载失败", "Could not load"), say("请检查网络后重试", "Please check your network"), retry));
        app("controlAppPageActive", { loading: "hide", loadError: "show" });
    }
}

function section(title, ...content) {
    return make("section", make("h2", title), ...content);
}

// `source` tells the statistics where the book was offered.
function opening(book, source) {
    const onclick = () => {
        app("updateBookSourceRid", { bid: book.id, rid: source, needBind: 0 });
        app("openAppBookCover", { bookId: book.id, webTitle: encodeURIComponent(book.name) });
    };
    return { onclick, id: `${source}-${book.id}` };
}

function jacket(book) {
    return make(".jacket", book.cover ? make("img", { src: book.cover, alt: "" }) : make("span", book.name));
}

function stateText(book) {
    return book.state === 2 ? say("完结", "Finished") : say("连载中", "Ongoing");
}

function priceText(book) {
    const texts = { "-1": say("限时免费", "Free for now"), 1: say("全本付费", "Sold whole"), 3: say("按章付费", "By chapter") };
    return texts[book.payMode] ?? say("免费", "Free");
}

function lengthText(book) {
    const figure = new Intl.NumberFormat(say("zh", "en"), { notation: "compact", maximumFractionDigits: 1 });
    return figure.format(book.words) + say("字", "\u00a0chars");
}

function bookRow(book, source) {
    const tags = [book.category, stateText(book)].filter(Boolean).map(tag => make("span.tag", tag));
    return make(".row.pressable", opening(book, source), jacket(book),
        make(".about", make("h3", book.name), make("p", book.description),
            make(".facts", make("span.author", book.author), tags)));
}

function bookStrip(books, source) {
    return make(".strip", books.map(book =>
        make(".tile.pressable", opening(book, source), jacket(book), make("h3", book.name), make("p", book.author))));
}

// Other books, those of the same genre first.
async function booksBesides(bookId) {
    const { books } = await fetchData("/store/data/books");
    const genre = books.find(book => book.id === bookId)?.category;
    return books.filter(book => book.id !== bookId).sort((a, b) => (b.category === genre) - (a.category === genre));
}
