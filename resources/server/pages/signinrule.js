"use strict";

const rules = [
    [say("每天浇水", "Water every day"),
     say("每天可以给本月的种子浇一次水，浇水的天数越多，小苗长得越高。",
         "You may water this month's seed once a day. The more days you water, the taller it grows.")],
    [say("神奇水", "Magic water"),
     say("错过的日子可以用神奇水补浇，每月最多补浇5次。神奇水用完后可以充值购买。",
         "A missed day can be watered again with magic water, up to five times a month. When it runs out you can buy more.")],
    [say("摘果领奖", "Pick the fruit"),
     say("累计浇水达到奖品的天数时结出果实，摘下果实即可领取奖品；部分奖品在指定日期浇水即可获得。",
         "When your watered days reach a prize, the plant bears fruit: pick it to take the prize. Some prizes come on a set day.")],
];

render(() => rules.map(([title, text]) => section(title, make("p.blurb", text))));
