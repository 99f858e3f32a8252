// "My card" in the header: this user's addresses beside the name and id, and "复制名片", which
// copies the card line (card.js) so a colleague can add this user by pasting it; and the
// colleague form's card field, which fills the form from a pasted card.

import * as host from './host.js';
import {me} from './identity.js';
import {addressList, formatCard, parseCard} from './card.js';

function showMessage(text) {
    document.getElementById('message').textContent = text;
}

/// The card line of the local user.
export function myCard() {
    const {id, name} = me();
    return formatCard({name, id, addresses: addressList(host.allAddresses()),
                       port: Number(host.getConfig('sPort')) || 8686});
}

/// Shows the addresses in the header.
export function renderCard() {
    const addresses = addressList(host.allAddresses());
    document.getElementById('my-addresses').textContent =
        addresses.length > 0 ? `地址 ${addresses.join(', ')}` : '未找到本机地址';
    document.getElementById('copy-card').title = myCard();
}

async function copy(text) {
    try {
        await navigator.clipboard.writeText(text);
        return true;
    } catch (e) {
        const area = document.createElement('textarea');
        area.value = text;
        document.body.append(area);
        area.select();
        let done = false;
        try {
            done = document.execCommand('copy');
        } catch (ignored) {
            done = false;
        }
        area.remove();
        return done;
    }
}

/// Fills the colleague form from a card line; true when the text was a card.
export function fillFromCard(form, text) {
    const card = parseCard(text);
    if (!card) {
        return false;
    }
    form.elements.name.value = card.name;
    form.elements.id.value = card.id;
    form.elements.address.value = card.address;
    form.elements.port.value = card.port;
    return true;
}

/// Wires the header and the colleague form's card field.
export function initCardPanel() {
    renderCard();
    document.getElementById('copy-card').addEventListener('click', async () => {
        const line = myCard();
        showMessage(await copy(line) ? `名片已复制: ${line}` : `请复制这一行: ${line}`);
    });
    const form = document.getElementById('colleague-form');
    form.elements.card.addEventListener('input', () => {
        const text = form.elements.card.value;
        if (text.trim() === '') {
            return;
        }
        showMessage(fillFromCard(form, text) ? '已从名片填好, 请确认后保存'
            : '这不是完整的名片 (应以 "泽维名片" 开头, 含编号、地址和端口)');
    });
}
