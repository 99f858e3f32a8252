// Drives the bundled page against the office server: a colleague who is offline gets a file
// through the server (the row shows progress and ends delivered), a second such send is
// cancelled from its row, and the settings tab's update check shows the waiting version.
import * as host from './js/host.js';
import * as transfers from './js/transfers.js';
import {parseReport} from './js/update-panel.js';

const file = String(host.getConfig('e2eFile'));
const slowFile = String(host.getConfig('e2eSlowFile'));
const colleague = {name: '王五', id: '3003', address: '127.0.0.1', port: '9'};
failDetails = () => transfers.all().map((row) => 'transfer ' + JSON.stringify(row.state));

setTimeout(() => fail('time-out'), 25000);

function relaySend(then) {
    check('online colleague goes over the LAN', transfers.sendFiles(colleague, [file], 'online')
        .started[0].relay, undefined);
    const {started} = transfers.sendFiles(colleague, [file], 'offline');
    const row = started[0];
    check('offline colleague goes through the server', row.relay, true);
    waitFor('relay send', () => row.finished, () => {
        check('relay error state', row.state.error, 0);
        check('relay result', row.state.result, '上传完成');
        check('relay done bytes', row.state.done, row.state.size);
        check('relay row text', row.element.querySelector('.state').textContent, '已送达');
        then();
    });
}

function relayCancel(then) {
    const row = transfers.sendFiles(colleague, [slowFile], 'offline').started[0];
    waitFor('slow send under way', () => row.state.done > 0, () => {
        row.element.querySelector('.cancel').click();
        waitFor('cancelled send', () => row.finished, () => {
            check('cancel error state', row.state.error, 1);
            check('cancel row text', row.element.querySelector('.state').textContent, '用户取消');
            then();
        });
    });
}

function updateCheck(then) {
    document.getElementById('update-check').click();
    waitFor('update answer', () => !document.getElementById('update-install').hidden, () => {
        check('update status', document.getElementById('update-status').textContent,
              '有新版本,等待客户指令');
        check('update report', JSON.stringify(parseReport(host.update('-1'))),
              JSON.stringify({code: -3, text: '有新版本,等待客户指令'}));
        then();
    });
}

relaySend(() => relayCancel(() => updateCheck(() => end(0))));
