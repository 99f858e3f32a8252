// Drives one of two programs whose receiver asks before it takes a file. The sender ("a")
// sends a file once its colleague answers probes; the receiver ("b") is asked about it, names
// the sender and refuses. The sender's record must end with the refusal text.
import * as host from './js/host.js';
import * as colleagues from './js/colleague-store.js';
import * as lan from './js/lan.js';

const role = String(host.getConfig('e2eRole'));

setTimeout(() => {
    log('FAIL time-out in role ' + role);
    end(3);
}, 25000);

function sender(peer) {
    const again = () => lan.probe(peer, (state) => {
        if (state !== 'online') {
            setTimeout(again, 100);
            return;
        }
        const url = `http://${peer.address}:${peer.port}/`;
        const form = `si=${host.getConfig('userId')}&ri=${peer.id}&msgid=77`;
        const c = host.postFile(url, String(host.getConfig('e2eFile')), form);
        waitFor('the refusal', () => Number(c.isOver) !== 0, () => {
            check('sender sees the refusal', String(c.sError), '0\r\n对方拒绝接收');
            check('sender error state', Number(c.isError), 1);
            end(0);
        });
    });
    again();
}

function receiver() {
    const prompt = () => document.querySelector('#consent-prompts [data-sender="1001"]');
    waitFor('the question', prompt, (asked) => {
        check('receiver is asked', asked.querySelector('span').textContent, '张三 想发送文件给你');
        asked.querySelector('[name=refuse]').click();
        check('question answered', prompt(), null);
        // Stays a little, so the sender reads its answer from a running program.
        setTimeout(() => end(0), 3000);
    });
}

setTimeout(() => {
    const peer = colleagues.list()[0];
    if (role === 'a') {
        sender(peer);
    } else {
        receiver();
    }
}, 300);
