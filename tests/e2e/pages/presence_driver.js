// Drives the bundled page's desktop presence: its tray texts, a message that arrives while the
// window is hidden (blinking and a notice the test clicks), and a new shortcut letter chosen in
// the settings.
import * as messages from './js/messages.js';

const tray = window.external.GO(1);

check('tip', i_EXE_GetTxt(), '泽维办公 (显示/隐藏: Ctrl+{0})');
check('company entry removed', i_EXE_GetTxt(2), '');
check('tray shown', tray.Visible, true);

window.external.ActiveWindow(1);
waitFor('the window hidden', () => t.WindowState.indexOf('visible=0') === 0, () => {
    messages.received('127.0.0.9', 'hello <b>there</b>');
    check('blinking', tray.isTimer, true);
    log('notice');
    waitFor('the window shown', () => t.WindowState.indexOf('visible=1') === 0, () => {
        check('blinking stopped', tray.isTimer, false);
        const form = document.getElementById('presence-form');
        form.elements.HotKey.value = 'w';
        form.elements.HotKey.dispatchEvent(new Event('change', {bubbles: true}));
        check('letter stored', window.external.GO(2).GetConfig('HotKey'), 'W');
        check('letter message', document.getElementById('message').textContent, '快捷键已改为 W');
        log('letter');
    }, 15000);
}, 15000);
