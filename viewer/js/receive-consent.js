// Asking before a file is received: the receive server's folder question (event 93) is
// answered here. With "接收文件前询问" on, a sender not yet answered gets a prompt at the top of
// the page (and a notice when the window is away); with "只接收已保存同事的文件" on, a sender
// that is no saved colleague is refused at once. The answers to the server: the folder
// (receive), false (refused) or 1 (the user is being asked: ask again).

import * as host from './host.js';
import * as colleagues from './colleague-store.js';
import {createConsentRules} from './consent-rules.js';
import {addActivity} from './activity.js';

/// The free setting "only saved colleagues may send files".
export const kOnlySavedSetting = 'onlySavedColleagues';

const kAskAgain = 1;
const kSweepMs = 500;

const rules = createConsentRules();
let sweeper = null;

function isOn(value) {
    return ['1', '-1'].includes(String(value));
}

function senderName(senderId) {
    const colleague = colleagues.findBySenderId(senderId);
    return colleague ? colleague.name : `未知同事 (编号 ${senderId})`;
}

function promptOf(senderId) {
    return document.querySelector(`#consent-prompts [data-sender="${Number(senderId)}"]`);
}

function endPrompt(senderId) {
    const prompt = promptOf(senderId);
    if (prompt) {
        prompt.remove();
    }
}

function answer(senderId, accepted) {
    rules.decide(senderId, accepted, Date.now());
    endPrompt(senderId);
    const text = `${accepted ? '接收' : '拒绝'} ${senderName(senderId)} 的文件`;
    document.getElementById('message').textContent = `已${text}`;
    addActivity(`已${text}`);
}

function sweep() {
    for (const {sender, outcome} of rules.sweep(Date.now())) {
        endPrompt(sender);
        if (outcome === 'timeout') {
            addActivity(`没有回答, 已拒绝 ${senderName(sender)} 的文件`);
        }
    }
    if (!document.querySelector('#consent-prompts [data-sender]')) {
        clearInterval(sweeper);
        sweeper = null;
    }
}

function showPrompt(senderId) {
    const box = document.getElementById('consent-prompts');
    if (!box || promptOf(senderId)) {
        return;
    }
    const text = `${senderName(senderId)} 想发送文件给你`;
    const prompt = document.createElement('div');
    prompt.className = 'consent-prompt';
    prompt.dataset.sender = String(Number(senderId));
    prompt.setAttribute('role', 'alertdialog');
    const label = document.createElement('span');
    label.textContent = text;
    const accept = document.createElement('button');
    accept.type = 'button';
    accept.name = 'accept';
    accept.textContent = '接收';
    accept.addEventListener('click', () => answer(senderId, true));
    const refuse = document.createElement('button');
    refuse.type = 'button';
    refuse.name = 'refuse';
    refuse.className = 'secondary';
    refuse.textContent = '拒绝';
    refuse.addEventListener('click', () => answer(senderId, false));
    prompt.append(label, accept, refuse);
    box.append(prompt);
    if (sweeper === null) {
        sweeper = setInterval(sweep, kSweepMs);
    }
    // The tray blinks and a notice shows when the window is away (presence.js).
    document.dispatchEvent(new CustomEvent('zv:ask-receive', {detail: {text}}));
}

/// The answer to the server's question about a file from senderId: folderFor() (receive),
/// false (refused) or 1 (the user is being asked: ask again).
export function answerFolderQuestion(senderId, folderFor) {
    const id = Number(senderId);
    const wasAsking = rules.isPending(id);
    const verdict = rules.judge(id, Date.now(), {
        ask: Number(host.getConfig('isAnswer')) !== 0,
        onlySaved: isOn(host.getConfig(kOnlySavedSetting)),
        saved: colleagues.findBySenderId(id) !== null,
    });
    if (verdict === 'ask') {
        showPrompt(id);
        return kAskAgain;
    }
    if (wasAsking) {
        endPrompt(id);
        addActivity(`没有回答, 已拒绝 ${senderName(id)} 的文件`);
    }
    return verdict === 'accept' ? folderFor() : false;
}
