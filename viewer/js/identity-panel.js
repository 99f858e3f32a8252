// The identity form: the user id colleagues send to and the name they know this user by.

import {me, setMe} from './identity.js';

function showMessage(text) {
    document.getElementById('message').textContent = text;
}

/// Shows the local user in the title bar.
export function renderMe() {
    const {id, name} = me();
    document.getElementById('me').textContent = `${name} · 编号 ${id}`;
}

/// Fills the form; onChange() runs after the identity changed.
export function initIdentityPanel(onChange) {
    const form = document.getElementById('identity-form');
    const {id, name} = me();
    form.elements.id.value = id;
    form.elements.name.value = name;
    renderMe();
    form.addEventListener('submit', (event) => {
        event.preventDefault();
        const entry = {id: form.elements.id.value.trim(), name: form.elements.name.value};
        if (!setMe(entry)) {
            showMessage('用户编号必须是 1 到 2147483647 之间的整数');
            return;
        }
        renderMe();
        onChange();
        showMessage('身份已保存');
    });
}
