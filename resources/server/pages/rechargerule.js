"use strict";

const clauses = [
    [say("书豆", "Beans"),
     say("书豆用于购买付费章节和整本书。1元可充值100书豆，部分金额另有赠送。",
         "Beans buy paid chapters and whole books. One yuan buys 100 beans, and some amounts come with a bonus.")],
    [say("到账", "When the beans arrive"),
     say("支付完成后书豆一般即时到账。偶有延迟时请稍后刷新余额；已支付的书豆只会到账一次，不会丢失。",
         "Beans usually arrive as soon as you have paid. Should they take a moment, refresh the balance later: what you paid for is credited once and never lost.")],
    [say("充值方式", "How to recharge"),
     say("可通过应用商店、微信支付或 Tolvex 充值，具体以充值页面显示为准。",
         "Recharge through the app store, WeChat Pay or Tolvex, as the recharge page offers them.")],
    [say("关于本服务器", "About this server"),
     say("这是随 Pelio 提供的本地服务器，充值只在本机模拟，不会产生真实扣款。",
         "This is the local server that comes with Pelio: its recharges are simulated on this computer and charge nobody.")],
];

render(() => clauses.map(([title, text]) => section(title, make("p.blurb", text))));
