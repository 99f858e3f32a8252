// Drives the bundled page: chooses the one colleague (this program itself), presses the
// screenshot button (the test cuts out a part of the screen meanwhile) and waits until the
// picture has arrived through the receive server.
import * as panel from './js/colleagues-panel.js';
import * as store from './js/colleague-store.js';

function finish(code) {
    log('end ' + code);
    t.Quit(code);
}

setTimeout(() => {
    log('FAIL time-out');
    finish(3);
}, 25000);

document.addEventListener('zv:transfer', ({detail: {row, change}}) => {
    if (change === 'finished') {
        log(row.kind + ' ' + row.state.result.split('\r\n')[0] + ' ' +
            (row.kind === 'send' ? row.state.path : row.state.savePath));
        if (row.kind === 'receive') {
            setTimeout(() => finish(0), 300);
        }
    }
});

setTimeout(() => {
    panel.select(store.list()[0].id);
    const button = document.getElementById('screenshot');
    log('button ' + button.textContent + ' ' + button.disabled);
    button.click();
    log('message ' + document.getElementById('message').textContent);
}, 500);
