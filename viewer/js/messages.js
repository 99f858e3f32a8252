// Text messages: the ones colleagues sent to this program and the ones sent from here, each
// with its delivery state and the conversation it belongs to. The conversations module shows
// and keeps them; this module announces them through page events:
//   zv:message-added (every message, as it is made), zv:message (an incoming one),
//   zv:message-sent (an outgoing one's delivery state changed).

import {sendMessage} from './lan.js';
import {candidates} from './conversations.js';
import {colleagueKey, messageConversation} from './conversation-keys.js';

const kMaxMessages = 500;
const session = [];

/// The text of a delivery state.
export const kStateTexts = {
    sending: '发送中',
    delivered: '已送达',
    refused: '对方不是该用户',
    failed: '发送失败',
    interrupted: '未确认',
};

function keep(message) {
    message.time = Date.now();
    session.push(message);
    if (session.length > kMaxMessages) {
        session.shift();
    }
    document.dispatchEvent(new CustomEvent('zv:message-added', {detail: message}));
    return message;
}

/// The messages of this session, oldest first.
export function all() {
    return session.slice();
}

/// A message that arrived from `address`; senderId is the sender's user id as the receive
/// server reports it (0 when the sender did not say).
export function received(address, text, senderId = 0) {
    const {key, colleague} = messageConversation({senderId, address}, candidates());
    const peer = colleague ? colleague.name : `未知同事 ${address}`;
    const message = keep({direction: 'in', peer, address, conv: key, text: String(text),
                          state: ''});
    document.dispatchEvent(new CustomEvent('zv:message', {detail: message}));
    return message;
}

/// Sends a message to a colleague; the returned entry's state follows the delivery
/// ('sending', then 'delivered', 'refused' or 'failed').
export function send(colleague, text) {
    const message = keep({direction: 'out', peer: colleague.name, address: colleague.address,
                          conv: colleagueKey(colleague.id), text: String(text),
                          state: 'sending'});
    const started = sendMessage(colleague, text, (state) => {
        message.state = state;
        document.dispatchEvent(new CustomEvent('zv:message-sent', {detail: message}));
    });
    if (!started) {
        message.state = 'failed';
        document.dispatchEvent(new CustomEvent('zv:message-sent', {detail: message}));
    }
    return message;
}
