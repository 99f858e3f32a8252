// Drives the bundled page: seven files go to one colleague (this program itself) at once. Four
// run, three wait in the list; the last one is cancelled while it waits; the others arrive as
// the running ones finish.
import * as host from './js/host.js';
import * as store from './js/colleague-store.js';
import * as transfers from './js/transfers.js';

setTimeout(() => {
    log('FAIL time-out');
    end(3);
}, 25000);

const stateText = (row) => row.element.querySelector('.state').textContent;

setTimeout(() => {
    const paths = String(host.getConfig('e2eFiles')).split('|');
    const {started, missing} = transfers.sendFiles(store.list()[0], paths, 'online');
    check('rows', started.length, 7);
    check('missing', missing.length, 0);
    check('running', started.filter((r) => !r.queued).length, 4);
    check('waiting', started.filter((r) => r.queued).map(stateText).join(','),
          '排队中,排队中,排队中');
    const last = started[6];
    last.element.querySelector('.cancel').click();
    check('cancelled while waiting', last.state.result, '0\r\n您已取消');
    check('cancelled row', last.finished, true);
    const until = Date.now() + 20000;
    const step = () => {
        if (started.every((r) => r.finished)) {
            check('delivered', started.slice(0, 6).map(stateText).join(','),
                  '已送达,已送达,已送达,已送达,已送达,已送达');
            end(0);
        } else if (Date.now() > until) {
            log('FAIL waiting for the sends');
            end(3);
        } else {
            setTimeout(step, 50);
        }
    };
    step();
}, 500);
