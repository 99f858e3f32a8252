// Plays three colleagues for the screenshots (scripts/screenshots): added to the bundled page of
// each program, it does what their users would, on a fixed schedule. "a" (张三) is the one
// photographed; "b" (李四) writes and sends a file to it; "c" (王五, at the same address as 李四
// on another port) writes once and later offers a file, which 张三's page asks about.
import * as host from './js/host.js';
import * as store from './js/colleague-store.js';
import * as panel from './js/colleagues-panel.js';
import {showTab} from './js/tabs.js';

const role = String(host.getConfig('demoRole'));
const at = (seconds, action) => setTimeout(action, seconds * 1000);

function submit(formId, field, value) {
    const form = document.getElementById(formId);
    form.elements[field].value = value;
    form.requestSubmit();
}

const byName = (name) => store.list().find((c) => c.name === name);

if (role === 'b') {
    at(2.5, () => {
        panel.select(byName('张三').id);
        submit('message-form', 'text', '张三, 下午三点的会改到 4 楼会议室');
        at(0.4, () => submit('message-form', 'text', '周报我先发给你看看'));
    });
    at(7, () => submit('file-form', 'path', String(host.getConfig('demoFile'))));
    at(8, () => submit('message-form', 'text', '收到设计稿了, 谢谢! 👍'));
} else if (role === 'c') {
    at(3, () => {
        panel.select(byName('张三').id);
        submit('message-form', 'text', '明天的材料我晚点发你');
    });
    at(14.8, () => submit('file-form', 'path', String(host.getConfig('demoFile'))));
} else {
    // Colleagues: shot 1 shows the list with the messages of 李四 and 王五 unread.
    at(0.1, () => panel.select(byName('赵六').id));
    at(6, () => {
        panel.select(byName('李四').id);
        submit('message-form', 'text', '好的, 4 楼见. 设计稿发你了');
        submit('file-form', 'path', String(host.getConfig('demoFile')));
    });
    at(11.5, () => showTab('transfers'));
    at(13.5, () => showTab('settings'));
    at(15, () => showTab('lan'));
    // 张三 asks before receiving: files from 李四 are taken at once, 王五's question is left
    // open for the last shot.
    setInterval(() => {
        const question = document.querySelector('#consent-prompts [data-sender="2002"] button');
        if (question) {
            question.click();
        }
    }, 200);
}
