"use strict";

const clauses = [
    [say("开通", "Joining"),
     say("包月会员按月计算，可一次开通1个月、3个月或更长；开通后立即生效，最多可累计24个月。",
         "The membership runs by the month: join for one, three or more months at once. It starts at once and can run at most 24 months ahead.")],
    [say("付款", "Paying"),
     say("可用书豆开通，书豆不足时可充值后开通；书豆代金券可抵扣部分书豆。",
         "Pay with beans, or top up first when they fall short; a bean coupon pays part of the price.")],
    [say("自动续费", "Renewing by itself"),
     say("开启自动续费后，到期前会自动续订一个月；可随时在设置中关闭。",
         "With renewal on, the membership is renewed for a month before it ends; turn it off in the settings at any time.")],
    [say("关于本服务器", "About this server"),
     say("这是随 Pelio 提供的本地服务器，开通只在本机模拟，不会产生真实扣款。",
         "This is the local server that comes with Pelio: memberships are simulated on this computer and charge nobody.")],
];

render(() => clauses.map(([title, text]) => section(title, make("p.blurb", text))));
