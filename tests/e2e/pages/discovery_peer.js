// Drives the bundled page of one of two programs that find each other on the LAN. Role "a"
// has no colleagues: it waits for the other program under "局域网中发现", adds it with one
// click, sees it online, then quits (saying goodbye). Role "b" has "a" saved: it sees "a"
// online without any typing, then offline at once when "a" quits, long before any probe.
import * as host from './js/host.js';
import * as store from './js/colleague-store.js';

// Waits for what the run expects soon, and logs it as passed.
const expectSoon = (what, cond, ms, then) => waitForOk(what, cond, then, ms);

const role = String(host.getConfig('e2eRole'));
const peerId = String(host.getConfig('e2ePeerId'));
const peerAddress = String(host.getConfig('e2ePeerAddress'));

setTimeout(() => {
    log('FAIL time-out');
    end(3);
}, 30000);

document.addEventListener('zv:presence', ({detail}) => {
    log(`presence ${detail.id} ${detail.state} ${detail.origin}`);
});

const presenceOf = (id) => {
    const li = document.querySelector(`#colleague-list li[data-id="${id}"]`);
    return li ? li.dataset.presence : '';
};

if (role === 'a') {
    expectSoon('found on the LAN',
            () => document.querySelector(`#discovered-list li[data-id="${peerId}"]`), 15000,
            (li) => {
                check('discovered shown', document.getElementById('discovered').hidden, false);
                check('where', li.querySelector('.where').textContent, `${peerAddress}:8686`);
                const button = li.querySelector('.add');
                check('button', button.textContent, '添加');
                button.click();
                const saved = store.list().find((c) => c.id === peerId);
                check('saved address', saved ? saved.address : '', peerAddress);
                check('offer gone', document.getElementById('discovered').hidden, true);
                expectSoon('added one online', () => presenceOf(peerId) === 'online', 10000, () => {
                    setTimeout(() => end(0), 1500);
                });
            });
} else {
    expectSoon('saved one online', () => presenceOf(peerId) === 'online', 15000, () => {
        const since = Date.now();
        expectSoon('offline after goodbye', () => presenceOf(peerId) === 'offline', 10000, () => {
            const ms = Date.now() - since;
            check('offline within seconds', ms < 8000, true);
            end(0);
        });
    });
}
