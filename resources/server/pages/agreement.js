"use strict";

const clauses = [
    [say("账号", "Your account"),
     say("账号用于在不同设备之间同步书架和阅读进度。请妥善保管密码，不要把账号借给他人。",
         "An account keeps your shelf and your place in each book the same on all your devices. Keep its password to yourself.")],
    [say("我们保存什么", "What is kept"),
     say("服务器保存你的手机号或邮箱、昵称、书架、阅读进度和使用统计。你自己导入的书只留在你的设备上。",
         "The server keeps your phone number or e-mail address, nickname, shelf, reading progress and usage statistics. Books that you import stay on your device.")],
    [say("作品", "The books"),
     say("书城中的作品供个人阅读，著作权归作者所有。未经许可，请勿转载或用于商业用途。",
         "The store's books are for your own reading and remain their authors' work. Do not pass them on or sell them.")],
    [say("关于本服务器", "About this server"),
     say("这是随 Pelio 提供的本地服务器，所有数据都保存在运行它的电脑上。对外提供服务时，请换成运营方自己的协议。",
         "This is the local server that comes with Pelio, and all its data stays on the computer that runs it. A public service should put its own terms here.")],
];

render(() => clauses.map(([title, text]) => section(title, make("p.blurb", text))));
