// Text messages: the ones colleagues sent to this program and the ones sent from here, newest
// first, each with its delivery state.

import * as colleagues from './colleague-store.js';
import {sendMessage} from './lan.js';
import {timeOfDay} from './format.js';

const kMaxMessages = 500;
const history = [];
const kStateTexts = {
    sending: '发送中',
    delivered: '已送达',
    refused: '对方不是该用户',
    failed: '发送失败',
};

function addLine(message) {
    const list = document.getElementById('message-list');
    const li = document.createElement('li');
    li.className = `message ${message.direction}`;
    li.innerHTML = '<div class="meta"><span class="who"></span><span class="time"></span>' +
        '<span class="state"></span></div><div class="text"></div>';
    li.querySelector('.who').textContent =
        message.direction === 'in' ? `${message.peer} 发来` : `发给 ${message.peer}`;
    li.querySelector('.time').textContent = timeOfDay();
    li.querySelector('.text').textContent = message.text;
    list.prepend(li);
    history.push(message);
    while (list.children.length > kMaxMessages) {
        list.lastElementChild.remove();
        history.shift();
    }
    message.element = li;
    showState(message);
    return message;
}

function showState(message) {
    const state = message.element.querySelector('.state');
    state.textContent = message.state ? kStateTexts[message.state] || message.state : '';
    message.element.dataset.state = message.state || '';
}

/// The messages of this session, oldest first.
export function all() {
    return history.slice();
}

/// A message that arrived from `address` (called for the receive server's message event).
export function received(address, text) {
    const colleague = colleagues.findByAddress(address);
    const peer = colleague ? `${colleague.name} (${address})` : address;
    const message = addLine({direction: 'in', peer, address, text: String(text), state: ''});
    document.dispatchEvent(new CustomEvent('zv:message', {detail: message}));
}

/// Sends a message to a colleague and shows it; the returned entry's state follows the
/// delivery ('sending', then 'delivered', 'refused' or 'failed').
export function send(colleague, text) {
    const message = addLine({direction: 'out', peer: colleague.name, text: String(text),
                             state: 'sending'});
    const started = sendMessage(colleague, text, (state) => {
        message.state = state;
        showState(message);
        document.dispatchEvent(new CustomEvent('zv:message-sent', {detail: message}));
    });
    if (!started) {
        message.state = 'failed';
        showState(message);
    }
    return message;
}
