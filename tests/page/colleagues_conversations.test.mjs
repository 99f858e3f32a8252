// Colleague entries and the conversation an incoming message or file belongs to.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {normalized, validate} from '../../viewer/js/colleague-rules.js';
import {fileConversation, messageConversation} from '../../viewer/js/conversation-keys.js';

test('a colleague typed with "host:port" keeps address and port apart', () => {
    const entry = {name: ' 王五 ', id: '3003', address: '10.77.0.2:8687', port: '8686', folder: ''};
    assert.equal(validate(entry), '');
    assert.deepEqual(normalized(entry),
                     {name: '王五', id: '3003', address: '10.77.0.2', port: '8687', folder: ''});
});

test('invalid colleagues are refused', () => {
    const good = {name: 'a', id: '1', address: '10.0.0.1', port: '8686', folder: ''};
    for (const change of [{name: ' '}, {id: '0'}, {id: '2147483648'}, {id: '12a'},
                          {address: ''}, {port: '0'}, {folder: 'relative/x'}, {name: 'a<b'}]) {
        assert.notEqual(validate({...good, ...change}), '', JSON.stringify(change));
    }
});

// Two colleagues behind one address (two programs on one machine, or one NAT).
const colleagues = [
    {id: '1001', name: '甲', address: '10.0.0.7', port: '8686'},
    {id: '1002', name: '乙', address: '10.0.0.7', port: '8687'},
    {id: '1003', name: '丙', address: '10.0.0.8', port: '8686'},
];

test('a message goes to the conversation of its sender', () => {
    const cases = [
        // [what the server reported, expected key, expected colleague name]
        [{senderId: 1002, address: '10.0.0.7'}, 'id:1002', '乙'],
        [{senderId: 1001, address: '10.0.0.7'}, 'id:1001', '甲'],
        [{senderId: 0, address: '10.0.0.8'}, 'id:1003', '丙'],
        [{senderId: 0, address: '10.0.0.7'}, 'addr:10.0.0.7', null],  // never guessed
        [{senderId: 0, address: '10.0.0.7', port: '8687'}, 'id:1002', '乙'],
        [{senderId: 5555, address: '10.0.0.7'}, 'id:5555', null],  // an id nobody saved
        [{senderId: 0, address: '10.0.0.9'}, 'addr:10.0.0.9', null],
    ];
    for (const [reported, key, name] of cases) {
        const {key: got, colleague} = messageConversation(reported, colleagues);
        assert.equal(got, key, JSON.stringify(reported));
        assert.equal(colleague ? colleague.name : null, name, JSON.stringify(reported));
    }
});

test('a received file goes to the conversation of the si in its record', () => {
    assert.equal(fileConversation({hostName: '{msgid:77,si:1002}', address: '10.0.0.7'},
                                  colleagues).key, 'id:1002');
    assert.equal(fileConversation({hostName: '{msgid:77,si:1001}', address: '10.0.0.7'},
                                  colleagues).key, 'id:1001');
    assert.equal(fileConversation({hostName: '', address: '10.0.0.8'}, colleagues).key,
                 'id:1003');
    assert.equal(fileConversation({hostName: '{msgid:1,si:0}', address: '10.0.0.7'},
                                  colleagues).key, 'addr:10.0.0.7');
});

test('folders among the paths go as their files, and the user is told how', async () => {
    const {expandFolders, folderNotice} = await import('../../viewer/js/folder-paths.js');
    const tree = {'/d': ['/d/a.txt', '/d/sub/b.txt'], '/big': null, '/none': []};
    const fileSystem = {isDir: (p) => p in tree, list: (p) => tree[p]};
    const out = expandFolders(['/x.txt', '/d', '/big', '/none'], fileSystem);
    assert.deepEqual(out.files, ['/x.txt', '/d/a.txt', '/d/sub/b.txt']);
    assert.equal(folderNotice(out, 5000),
                 '文件夹 /d 将以其中的 2 个文件发送, 对方收到的是单个文件 (不保留子文件夹); ' +
                 '文件夹 /big 中的文件超过 5000 个, 未发送, 请分批发送; 文件夹 /none 中没有文件');
    assert.equal(folderNotice(expandFolders(['/x.txt'], fileSystem), 5000), '');
});
