"use strict";

// Each privilege has an anchor, so that the app can open the page where it is told.
const privileges = [
    ["linefree", say("包月书免费读", "Member books free"),
     say("包月书库中的书籍，会员期内全部免费阅读。", "Every book of the member shelf is free to read while you are a member.")],
    ["discount", say("购书折上折", "Member prices"),
     say("不在包月书库中的书籍，会员购买可享额外折扣。", "Books outside the member shelf cost members less.")],
    ["new", say("新书抢先读", "New books first"),
     say("新上架的包月书籍，会员优先阅读。", "Members read new member books before anyone else.")],
    ["vip", say("尊贵会员标识", "Member badge"),
     say("会员头像旁显示专属皇冠。", "A crown beside your picture shows that you are a member.")],
];

render(() => privileges.map(([anchor, title, text]) => {
    const part = section(title, make("p.blurb", text));
    part.id = anchor;
    return part;
}));
