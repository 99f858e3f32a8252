// Drives the bundled page through its questions about incoming files and its settings checks:
// this program sends files to itself with chosen sender ids. A saved colleague is refused
// (and the refusal covers its next file), an unknown sender is asked with its number and
// accepted (and, with folders per colleague off, its next file lands in the save folder
// itself), "only saved colleagues" refuses an unknown sender without asking; a port in use and
// a relative save folder are refused with their reasons, a new nested folder is taken.
import * as host from './js/host.js';

const port = Number(host.getConfig('sPort'));
const url = `http://127.0.0.1:${port}/`;
const file = String(host.getConfig('e2eFile'));

setTimeout(() => fail('time-out'), 18000);

const post = (si, msgid) => host.postFile(url, file, `si=${si}&ri=1001&msgid=${msgid}`);
const over = (c) => Number(c.isOver) !== 0;
const prompt = (si) => document.querySelector(`#consent-prompts [data-sender="${si}"]`);
const footer = () => document.getElementById('message').textContent;
const submit = (form) => form.dispatchEvent(new Event('submit', {cancelable: true}));

async function run() {
    // A saved colleague asks; the user refuses, and the refusal covers the next file.
    let c = post(1001, 1);
    let asked = await waitUntil('the question about 1001', () => prompt(1001));
    check('saved colleague named', asked.querySelector('span').textContent, 'zhang 想发送文件给你');
    asked.querySelector('[name=refuse]').click();
    await waitUntil('the refused send', () => over(c));
    check('refused text', String(c.sError), '0\r\n对方拒绝接收');
    check('refused state', Number(c.isError), 1);
    check('question gone', prompt(1001), null);
    c = post(1001, 2);
    await waitUntil('the covered send', () => over(c));
    check('covered by the refusal', String(c.sError), '0\r\n对方拒绝接收');

    // An unknown sender is asked with its number; accepted, the file arrives.
    c = post(2002, 3);
    asked = await waitUntil('the question about 2002', () => prompt(2002));
    check('unknown sender named', asked.querySelector('span').textContent,
          '未知同事 (编号 2002) 想发送文件给你');
    asked.querySelector('[name=accept]').click();
    await waitUntil('the accepted send', () => over(c));
    check('accepted text', String(c.sError), '1\r\n{msgid:3}');
    // Without folders per colleague the next file (covered by the answer) lands in the save
    // folder itself.
    document.getElementById('options-form').elements.isMoreSaveDir.click();
    check('one folder for all stored', Number(host.getConfig('isMoreSaveDir')), 0);
    c = post(2002, 5);
    await waitUntil('the send into the save folder', () => over(c));
    check('covered by the acceptance', String(c.sError), '1\r\n{msgid:5}');

    // Only saved colleagues: an unknown sender is refused at once, nobody is asked.
    document.getElementById('options-form').elements.onlySavedColleagues.click();
    check('only saved stored', String(host.getConfig('onlySavedColleagues')), '1');
    c = post(3003, 4);
    await waitUntil('the unknown sender\'s send', () => over(c));
    check('unknown refused', String(c.sError), '0\r\n对方拒绝接收');
    check('nobody asked', prompt(3003), null);

    // A port in use is neither saved nor taken.
    const busy = Number(host.getConfig('e2eBusyPort'));
    const portForm = document.getElementById('port-form');
    portForm.elements.port.value = String(busy);
    submit(portForm);
    check('busy port reason', footer(), `端口未改: 端口 ${busy} 已被占用`);
    check('port kept', Number(host.getConfig('sPort')), port);
    check('still listening', host.serverListening(), true);

    // A relative save folder is refused; a new nested one is created and kept.
    const folderForm = document.getElementById('save-folder-form');
    const before = host.savePath();
    folderForm.elements.folder.value = 'relative/inbox';
    submit(folderForm);
    check('relative folder reason', footer(),
          '保存目录未改: 保存目录必须是完整路径 (以 / 开头): relative/inbox');
    check('folder kept', host.savePath(), before);
    const nested = String(host.getConfig('e2eNewFolder'));
    folderForm.elements.folder.value = nested;
    submit(folderForm);
    check('nested folder taken', footer(), `保存目录已改为 ${nested}/`);
    end(0);
}

setTimeout(run, 500);
