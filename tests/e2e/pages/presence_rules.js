// Drives the bundled page's presence rules against this program itself as the colleague: an
// edited port resets the state and probes at once; a message or a file that fails while the
// colleague is shown online asks a probe, and the colleague shows offline within seconds.
import * as host from './js/host.js';
import * as store from './js/colleague-store.js';
import * as messages from './js/messages.js';
import * as transfers from './js/transfers.js';
import {presenceOf, probeOne} from './js/colleagues-panel.js';
import {startReceiveServer} from './js/receive-server.js';

// Waits for what the run expects soon, and logs it as passed.
failDetails = () => [`events ${events.join(',')}`];
const expectSoon = (what, cond, ms, then) => waitForOk(what, cond, then, ms);

const ownPort = String(host.getConfig('sPort'));
const closedPort = String(host.getConfig('e2eClosedPort'));
const events = [];

setTimeout(() => {
    log('FAIL time-out; events ' + events.join(','));
    end(3);
}, 40000);

document.addEventListener('zv:presence', ({detail}) => {
    if (detail.origin === 'colleagues') {
        events.push(`${detail.state}@${detail.port}`);
    }
});

// Edits the colleague's port through the form, as the user would.
function editPort(port) {
    document.querySelector('#colleague-list li .edit').click();
    const form = document.getElementById('colleague-form');
    form.elements.port.value = port;
    form.requestSubmit();
}

const me = () => store.list()[0];
const withinSeconds = (since) => Date.now() - since < 5000;

expectSoon('online at first', () => presenceOf(me().id) === 'online', 10000, () => {
    editPort(closedPort);
    check('edited port: probing at once', presenceOf(me().id), 'probing');
    expectSoon('offline at the closed port', () => presenceOf(me().id) === 'offline', 5000, () => {
        check('events of the edit', events.slice(-2).join(','),
              `probing@${closedPort},offline@${closedPort}`);
        editPort(ownPort);
        expectSoon('online again', () => presenceOf(me().id) === 'online', 5000, failedMessage);
    });
});

// The server goes away while the colleague shows online; the failed message asks a probe.
function failedMessage() {
    host.stopServer();
    const since = Date.now();
    messages.send(me(), 'ping');
    expectSoon('offline after a failed message', () => presenceOf(me().id) === 'offline', 5000,
            () => {
                check('message: soon', withinSeconds(since), true);
                check('message: probed', events.slice(-2).join(','),
                      `probing@${ownPort},offline@${ownPort}`);
                startReceiveServer();
                probeOne(me(), (state) => {
                    check('back online', state, 'online');
                    failedFile();
                });
            });
}

// Likewise for a file.
function failedFile() {
    host.stopServer();
    const since = Date.now();
    const {started} = transfers.sendFiles(me(), [String(host.getConfig('e2eFile'))], 'online');
    check('file started', started.length, 1);
    expectSoon('offline after a failed file', () => presenceOf(me().id) === 'offline', 8000, () => {
        check('file: soon', withinSeconds(since), true);
        check('file: probed', events.slice(-2).join(','), `probing@${ownPort},offline@${ownPort}`);
        end(0);
    });
}
