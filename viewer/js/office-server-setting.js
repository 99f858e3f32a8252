// The office server's address in the settings tab.

import {serverAddress, setServerAddress} from './office-server.js';

/// Fills the field and saves what the user enters (an address starting with http:// or
/// https://, or nothing to turn sending through the server off).
export function initOfficeServerSetting() {
    const form = document.getElementById('office-server-form');
    form.elements.address.value = serverAddress();
    form.addEventListener('submit', (event) => {
        event.preventDefault();
        const address = form.elements.address.value.trim();
        const message = document.getElementById('message');
        if (address !== '' && !/^https?:\/\/[^\s/]+/.test(address)) {
            message.textContent = '服务器地址应以 http:// 开头';
            return;
        }
        setServerAddress(address);
        form.elements.address.value = serverAddress();
        message.textContent = address ? `公司服务器已设为 ${address}` : '已不再经公司服务器发送';
    });
}
