"use strict";

const query = new URLSearchParams(location.search);

function sentList(messages) {
    if (!messages.length)
        return [make("p.count", say("还没有提交过反馈", "You have sent nothing yet"))];
    return messages.map(({ text, time }) =>
        make(".message", make("p", text), make("small", new Date(time * 1000).toLocaleString(say("zh-CN", "en")))));
}

render(async () => {
    const { messages } = await fetchData("/feedback/data/messages", caller);
    const sent = make(".list", sentList(messages));
    const field = make("textarea", { id: "text", maxLength: 2000, oninput: () => (send.disabled = !field.value.trim()),
        placeholder: say("遇到了什么问题，或者有什么建议？", "What went wrong, or what would you like to see?") });
    const send = make("button.primary", { id: "send", disabled: true, onclick: submit }, say("提交", "Send"));

    async function submit() {
        send.disabled = true;
        try {
            const body = new URLSearchParams({ text: field.value });
            const reply = await fetchData("/feedback/data/messages", caller, { method: "POST", body });
            field.value = "";
            sent.replaceChildren(...sentList(reply.messages));
        } catch {
            send.disabled = false;
            app("showAppMessage", { message: encodeURIComponent(say("提交失败，请稍后再试", "Could not send. Please try again")) });
        }
    }

    const form = section(say("我要反馈", "Tell us"), field, send);
    const mine = section(say("我的反馈", "Your feedback"), sent);
    return query.get("jump_to_tab") === "my_feedback" ? [mine, form] : [form, mine];
});
