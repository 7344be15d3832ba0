// Gives the page its bridge object. prompt() is the one way for a script to wait for an answer from outside the engine.
// The app appends the call, with the object's name, its methods and the token that marks a prompt as the bridge's.
(function (setup) {
    "use strict";

    const { token, name, methods } = setup;
    // The engine cuts a prompt's text at about 10,000 characters.
    const pieceLength = 8000;
    const ask = window.prompt.bind(window);
    const parse = JSON.parse;
    const isLeadSurrogate = code => code >= 0xd800 && code < 0xdc00;

    function call(method, argument) {
        let rest = typeof argument === "string" ? argument : "";
        while (rest.length > pieceLength) {
            const cut = isLeadSurrogate(rest.charCodeAt(pieceLength - 1)) ? pieceLength - 1 : pieceLength;
            ask(token + "+", rest.slice(0, cut));
            rest = rest.slice(cut);
        }
        const answer = ask(token + method, rest);
        return answer ? parse(answer) : undefined;
    }

    if (!call("?"))
        return;
    window[name] = Object.fromEntries(methods.map(method => [method, argument => call(method, argument)]));
})
