// Drives the bundled page over three starts of the program on one data folder. Round 1: a
// message and a file to this program itself (its own colleague), messages from an unknown
// address and from two colleagues behind one address, all filed in their conversations.
// Round 2: everything is there again, unread counts included; one conversation is cleared.
// Round 3: the cleared conversation stays empty.
import * as host from './js/host.js';
import * as store from './js/colleague-store.js';
import * as conversations from './js/conversations.js';
import * as messages from './js/messages.js';
import * as panel from './js/colleagues-panel.js';

const round = Number(host.getConfig('e2eRound'));
const self = store.list()[0];
const selfKey = `id:${self.id}`;
const kText = '你好 😀 ñ 中文, 第一行 第二行';

function end(code) {
    log(`end ${round} ${code}`);
    t.Quit(code);
}

setTimeout(() => {
    log('FAIL time-out in round ' + round);
    end(3);
}, 18000);

const summary = (key) => conversations.entriesOf(key)
    .map((e) => `${e.kind}/${e.direction}/${e.kind === 'message' ? e.text : e.name}/${e.state}`);
const badgeOf = (id) => {
    const li = document.querySelector(`#colleague-list li[data-id="${id}"] .unread`);
    return li ? li.textContent : 'no row';
};
const expectedSelf = [`message/out/${kText}/delivered`, `message/in/${kText}/`,
                      'file/out/note.txt/done', 'file/in/note.txt/done',
                      'message/out/一起发/delivered', 'message/in/一起发/',
                      'file/out/a.txt/done', 'file/in/a.txt/done',
                      'file/out/b.txt/done', 'file/in/b.txt/done'].sort().join(' | ');
const expected2002 = 'message/in/来自李四/,message/out/一起发/failed';

// A pasted card fills the colleague form.
function pasteCard() {
    document.getElementById('colleague-add').click();
    const form = document.getElementById('colleague-form');
    form.elements.card.value = '名片: 泽维名片 id=2005 port=9003 ip=127.0.0.5,127.0.0.6 name=Ana María';
    form.elements.card.dispatchEvent(new Event('input'));
    check('card fills the form',
          ['name', 'id', 'address', 'port'].map((f) => form.elements[f].value).join('|'),
          'Ana María|2005|127.0.0.5|9003');
    form.elements.cancel.click();
}

function roundOne() {
    pasteCard();
    // Two colleagues behind one address, with their own ports and ids.
    check('saved 2002', store.save({name: '李四', id: '2002', address: '127.0.0.2:9001'}), '');
    check('saved 2003', store.save({name: '王五', id: '2003', address: '127.0.0.2', port: '9002'}),
          '');
    panel.select(self.id);
    const form = document.getElementById('message-form');
    form.elements.text.value = kText;
    form.requestSubmit();
    waitFor('the message back', () => summary(selfKey).length >= 2, () => {
        const file = String(host.getConfig('e2eFile'));
        const files = document.getElementById('file-form');
        files.elements.path.value = file;
        files.requestSubmit();
        waitFor('the file both ways', () => conversations.entriesOf(selfKey)
            .filter((e) => e.kind === 'file' && e.state === 'done').length === 2, afterFile);
    });
}

function afterFile() {
    messages.received('127.0.0.2', '来自李四', 2002);
    messages.received('127.0.0.2', '来自王五', 2003);
    messages.received('127.0.0.2', '不知是谁', 0);
    messages.received('127.0.0.9', '陌生人', 0);
    check('李四 apart', summary('id:2002').join(), 'message/in/来自李四/');
    check('王五 apart', summary('id:2003').join(), 'message/in/来自王五/');
    check('one address, no id', summary('addr:127.0.0.2').join(), 'message/in/不知是谁/');
    check('unknown address', summary('addr:127.0.0.9').join(), 'message/in/陌生人/');
    check('unread badge', badgeOf('2002'), '1');
    const items = document.querySelectorAll('#message-list > li');
    check('timeline shows the conversation', items.length, 4);  // the own conversation
    check('newest last', items[items.length - 1].classList.contains('file'), true);
    const list = document.getElementById('message-list');
    check('newest in view', list.scrollHeight - list.scrollTop - list.clientHeight < 2, true);
    const received = [...items].find((li) => li.classList.contains('in') &&
                                     li.classList.contains('file'));
    check('received file offers open',
          received && [...received.querySelectorAll('button')].map((b) => b.textContent).join(),
          '打开,打开所在文件夹');
    sendToTwo();
}

// Ticks this program and 李四 (nobody listens there): one message goes to each, in its own
// conversation; then a folder goes to this program as its two files.
function sendToTwo() {
    for (const id of [self.id, '2002']) {
        document.querySelector(`#colleague-list li[data-id="${id}"] .pick`).click();
    }
    check('targets shown', document.getElementById('send-targets').textContent,
          '将一起发送给 2 位同事: zhang, 李四');
    const form = document.getElementById('message-form');
    form.elements.text.value = '一起发';
    form.requestSubmit();
    const settled = (key) => conversations.entriesOf(key).every((e) => e.state !== 'sending');
    waitFor('both sends', () => settled(selfKey) && settled('id:2002') &&
            summary(selfKey).includes('message/in/一起发/'), () => {
        check('李四 got its own entry', summary('id:2002').join(), expected2002);
        panel.clearPicked();
        const files = document.getElementById('file-form');
        files.elements.path.value = String(host.getConfig('e2eFolder'));
        files.requestSubmit();
        check('folder notice', document.getElementById('message').textContent.startsWith(
            `文件夹 ${host.getConfig('e2eFolder')} 将以其中的 2 个文件发送, 对方收到的是单个文件`),
              true);
        waitFor('the folder\'s files', () => conversations.entriesOf(selfKey)
            .filter((e) => e.kind === 'file' && e.state === 'done').length === 6, () => {
            check('own conversation', summary(selfKey).sort().join(' | '), expectedSelf);
            conversations.whenSaved().then(() => end(0));
        });
    });
}

function roundTwo() {
    check('own conversation kept', summary(selfKey).sort().join(' | '), expectedSelf);
    check('李四 kept', summary('id:2002').join(), expected2002);
    check('unknown kept', summary('addr:127.0.0.9').join(), 'message/in/陌生人/');
    check('unread kept', badgeOf('2002'), '1');
    panel.select('2002');
    check('read once shown', badgeOf('2002'), '');
    conversations.clear('id:2003');
    check('cleared', summary('id:2003').length, 0);
    conversations.whenSaved().then(() => setTimeout(() => end(0), 300));
}

function roundThree() {
    check('still cleared', summary('id:2003').length, 0);
    check('still read', badgeOf('2002'), '');
    check('others stay', summary(selfKey).length, 10);
    end(0);
}

conversations.whenLoaded().then(() => {
    try {
        [roundOne, roundTwo, roundThree][round - 1]();
    } catch (e) {
        log('FAIL exception ' + e);
        end(3);
    }
});
