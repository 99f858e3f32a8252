// Drives the bundled page of one of two programs that talk over the LAN. The settings tell the
// role: the sender ("a") probes its colleague, exchanges messages with it, sends a file and
// cancels a second send; the receiver ("b") answers, probes back, and when the sender says
// "bye" reports the files it received. Both find each other in their colleague lists.
import * as host from './js/host.js';
import * as colleagues from './js/colleague-store.js';
import * as lan from './js/lan.js';
import * as messages from './js/messages.js';
import * as transfers from './js/transfers.js';
import * as conversations from './js/conversations.js';
import {me} from './js/identity.js';

const role = String(host.getConfig('e2eRole'));
failDetails = () => transfers.all().map((row) => 'transfer ' + row.kind + ' ' +
                                         JSON.stringify(row.state));
// Every address of the machine (what a colleague needs to reach this one).
log('addresses ' + window.external.AllIp());

setTimeout(() => fail('time-out in role ' + role), 25000);

// Probes until the peer answers as the right user (it may still be starting).
function probeUntilOnline(peer, then) {
    const until = Date.now() + 10000;
    const again = () => lan.probe(peer, (state) => {
        if (state === 'online') {
            log('ok probe online');
            then();
        } else if (Date.now() > until) {
            fail('peer never online, last ' + state);
        } else {
            setTimeout(again, 100);
        }
    });
    again();
}

// A probe with a wrong user id, and one to a port where nobody listens.
function probeWrongUserAndNobody(peer, then) {
    lan.probe({...peer, id: String(Number(peer.id) + 1)}, (wrong) => {
        check('probe wrong ri', wrong, 'wrong-user');
        lan.probe({...peer, port: String(host.getConfig('e2eClosedPort'))}, (nobody) => {
            check('probe closed port', nobody, 'offline');
            then();
        });
    });
}

function sendMessage(peer, text, then) {
    const message = messages.send(peer, text);
    waitFor('delivery of ' + text, () => message.state !== 'sending', () => {
        check('message delivered: ' + text, message.state, 'delivered');
        then();
    });
}

// The messages of the conversation with the peer as this side files them, oldest first.
function logConversation(peer) {
    const said = conversations.entriesOf(`id:${peer.id}`).filter((e) => e.kind === 'message');
    log('conversation ' + JSON.stringify(said.map((e) => e.text)));
    log('directions ' + said.map((e) => e.direction).join(','));
}

// Messages that came in while the page was still starting are in the list already.
const received = messages.all().filter((m) => m.direction === 'in');
for (const early of received) {
    log('message from ' + early.address + ': ' + early.text);
}
document.addEventListener('zv:message', ({detail}) => {
    log('message from ' + detail.address + ': ' + detail.text);
    received.push(detail);
});

// Hands the messages to then() one by one, in the order they came.
let taken = 0;
function nextMessage(then) {
    waitFor('a message', () => received.length > taken, () => then(received[taken++]));
}

function sender(peer) {
    probeUntilOnline(peer, () => probeWrongUserAndNobody(peer, () => {
        sendMessage(peer, '你好 😀 ñ, 我是' + me().name, () => {
            nextMessage((reply) => {
                check('reply text', reply.text, '收到 😀 ñ, ' + peer.name + '在线');
                sendBigFile(peer);
            });
        });
    }));
}

// The newest send on the transfers page.
function lastSend() {
    return transfers.all().filter((r) => r.kind === 'send').pop();
}

// The big file goes the way of a file dropped on the window.
function sendBigFile(peer) {
    const path = String(host.getConfig('e2eBigFile'));
    window.i_DropFile_DoDrop(path + '|', 0, 20, 20, 1);
    const row = lastSend();
    check('big send started', Boolean(row) && row.state.path, path);
    waitFor('the big send', () => row.finished, () => {
        const s = row.state;
        log('send result ' + JSON.stringify(s.result));
        check('big send result', s.result, '1\r\n{msgid:' + row.messageId + '}');
        check('big send error state', s.error, 0);
        check('big send complete', s.done === s.size && s.size > 0, true);
        check('big send percent', s.percent, 100);
        check('big send end time', s.endTime !== '', true);
        check('big send row', row.element.querySelector('.state').textContent, '已送达');
        sendAndCancel(peer);
    }, 20000);
}

// Cancels a send in the middle: once more has been handed to the connection than any buffers
// on the way can hold, so the receiver has its record of the file by then. The file goes by
// the path field, the cancel by the row's button, the last message by the message field.
const kCancelAfterBytes = 16 * 1024 * 1024;

function submit(formId, field, value) {
    const form = document.getElementById(formId);
    form.elements[field].value = value;
    form.requestSubmit();
}

function sendAndCancel(peer) {
    submit('file-form', 'path', String(host.getConfig('e2eCancelFile')));
    const row = lastSend();
    const done = () => Number(row.connection.CompleteSize);
    waitFor('bytes on the way', () => done() > kCancelAfterBytes, () => {
        row.element.querySelector('.cancel').click();
        waitFor('the cancelled send', () => row.finished, () => {
            const s = row.state;
            log('cancel result ' + JSON.stringify(s.result));
            check('cancel result', s.result, '0\r\n您已取消');
            check('cancel error state', s.error, 1);
            check('cancel end time', s.endTime, '');
            check('cancel stopped early', s.done < s.size, true);
            submit('message-form', 'text', 'bye');
            const bye = messages.all().pop();
            waitFor('delivery of bye', () => bye.state !== 'sending', () => {
                check('message delivered: bye', bye.state, 'delivered');
                logConversation(peer);
                conversations.whenSaved().then(() => end(0));
            });
        });
    });
}

// Adds a colleague through the panel's form; the list is saved to the data folder.
function addColleague() {
    document.getElementById('colleague-add').click();
    const form = document.getElementById('colleague-form');
    const fields = {name: '王五', id: '3003', address: '127.0.0.1',
                    port: String(host.getConfig('e2eClosedPort')), folder: ''};
    for (const [name, value] of Object.entries(fields)) {
        form.elements[name].value = value;
    }
    form.requestSubmit();
    check('colleague added', colleagues.list().map((c) => c.name).join(','),
          String(host.getConfig('e2ePeerName')) + ',王五');
}

function receiver(peer) {
    addColleague();
    nextMessage((hello) => {
        check('hello text', hello.text, '你好 😀 ñ, 我是' + peer.name);
        check('hello address', hello.address, peer.address);
        probeUntilOnline(peer, () => probeWrongUserAndNobody(peer, () => {
            sendMessage(peer, '收到 😀 ñ, ' + me().name + '在线', () => {
                nextMessage((bye) => {
                    check('bye text', bye.text, 'bye');
                    // The transfers page reports each received file once it is finished.
                    waitFor('received files', () => {
                        const got = transfers.all().filter((r) => r.kind === 'receive');
                        return got.length === 2 && got.every((r) => r.finished);
                    }, report);
                });
            });
        }));
    });
}

function report() {
    logConversation(colleagues.list()[0]);
    conversations.whenSaved().then(reportFiles);
}

function reportFiles() {
    for (const row of transfers.all().filter((r) => r.kind === 'receive')) {
        const s = row.state;
        log('received ' + JSON.stringify({path: s.savePath, result: s.result, from: s.address,
                                           host: s.hostName, size: s.size, done: s.done}));
    }
    end(0);
}

// After a restart of both: the conversation is there as it was. The sender's side also hears
// from a third program at its colleague's address (on another port, with another user id) and
// files that message apart from its colleague's.
function again(peer) {
    logConversation(peer);
    if (role !== 'a-again') {
        end(0);
        return;
    }
    nextMessage((message) => {
        check('third text', message.text, kThirdText);
        const third = colleagues.list().find((c) => c.id === '3003');
        check('third behind the same address', third.address, peer.address);
        const texts = (id) => conversations.entriesOf(`id:${id}`)
            .filter((e) => e.kind === 'message').map((e) => e.text);
        check('third filed under its own id', JSON.stringify(texts('3003')),
              JSON.stringify([kThirdText]));
        check('colleague conversation untouched', texts(peer.id).includes(kThirdText), false);
        conversations.whenSaved().then(() => end(0));
    });
}

const kThirdText = '我是王五 😀, 和李四同一个地址';

function thirdColleague(peer) {
    probeUntilOnline(peer, () => sendMessage(peer, kThirdText, () => end(0)));
}

try {
    check('server listening', host.serverListening(), true);
    const peer = colleagues.list()[0];
    check('colleague from the list', peer && peer.name, String(host.getConfig('e2ePeerName')));
    if (role === 'a') {
        sender(peer);
    } else if (role === 'b') {
        receiver(peer);
    } else if (role === 'c') {
        thirdColleague(peer);
    } else {
        conversations.whenLoaded().then(() => again(peer));
    }
} catch (e) {
    fail('exception ' + e);
}
