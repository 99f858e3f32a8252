// The timeline of the conversation on screen: messages and files, oldest first, the newest in
// view. A received file that arrived whole offers "打开" and "打开所在文件夹".

import * as host from './host.js';
import * as conversations from './conversations.js';
import {kStateTexts} from './messages.js';
import {formatSize, whenText} from './format.js';

const kFileStates = {
    queued: '排队中',
    running: '传输中',
    failed: '失败',
    interrupted: '已中断 (程序曾退出)',
};

const elements = new WeakMap();  // entry -> its list element

function fileStateText(entry) {
    if (entry.state === 'done') {
        return entry.direction === 'in' ? '已接收' : '已送达';
    }
    if (entry.state === 'running' && entry.row) {
        const s = entry.row.state;
        return s.done > 0 ? `${s.percent.toFixed(1)}%` : '等待中';
    }
    if (entry.state === 'failed' && entry.result) {
        return entry.result;
    }
    return kFileStates[entry.state] || '';
}

function who(entry) {
    return entry.direction === 'in' ? entry.peer || '' : '我';
}

function button(text, className, action) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = `small secondary ${className}`;
    b.textContent = text;
    b.addEventListener('click', action);
    return b;
}

function fill(li, entry) {
    li.dataset.state = entry.state || '';
    li.querySelector('.time').textContent = whenText(entry.time);
    if (entry.kind === 'message') {
        li.querySelector('.state').textContent =
            entry.direction === 'out' ? kStateTexts[entry.state] || '' : '';
        return;
    }
    li.querySelector('.state').textContent = fileStateText(entry);
    li.querySelector('.detail').textContent = formatSize(entry.size);
    const progress = li.querySelector('progress');
    const running = entry.state === 'running' && entry.row;
    progress.hidden = !running;
    progress.value = running ? entry.row.state.percent : 0;
    const actions = li.querySelector('.actions');
    const offer = entry.direction === 'in' && entry.state === 'done' && host.isHosted();
    if (offer && actions.children.length === 0) {
        actions.append(button('打开', 'open-file', () => host.openFile(entry.path)),
                       button('打开所在文件夹', 'show-folder', () => host.showInFolder(entry.path)));
    }
    actions.hidden = !offer;
}

function make(entry) {
    const li = document.createElement('li');
    li.className = `entry ${entry.kind} ${entry.direction}`;
    if (entry.kind === 'message') {
        li.innerHTML = '<div class="meta"><span class="who"></span><span class="time"></span>' +
            '<span class="state"></span></div><div class="text"></div>';
        li.querySelector('.text').textContent = entry.text;
    } else {
        li.innerHTML = '<div class="meta"><span class="who"></span><span class="time"></span>' +
            '<span class="state"></span></div><div class="file"><span class="icon">文件</span>' +
            '<span class="name"></span><span class="detail"></span></div>' +
            '<progress max="100" value="0"></progress><div class="actions"></div>';
        li.querySelector('.name').textContent = entry.name;
        li.querySelector('.file').title = entry.path || '';
    }
    li.querySelector('.who').textContent = who(entry);
    fill(li, entry);
    elements.set(entry, li);
    return li;
}

function list() {
    return document.getElementById('message-list');
}

function nearBottom(el) {
    return el.scrollHeight - el.scrollTop - el.clientHeight < 80;
}

function scrollToEnd() {
    const el = list();
    el.scrollTop = el.scrollHeight;
}

/// Shows the timeline of the conversation on screen.
export function renderTimeline() {
    const key = conversations.shown();
    const items = key ? conversations.entriesOf(key).map(make) : [];
    list().replaceChildren(...items);
    document.getElementById('timeline-empty').hidden = items.length > 0 || !key;
    scrollToEnd();
}

/// Follows the conversations: new entries appear at the end, changed ones are refreshed.
export function initTimeline() {
    conversations.onChange((change, entry) => {
        if (change === 'added') {
            if (entry.conv !== conversations.shown()) {
                return;
            }
            const el = list();
            const follow = entry.direction === 'out' || nearBottom(el);
            el.append(make(entry));
            document.getElementById('timeline-empty').hidden = true;
            if (follow) {
                scrollToEnd();
            }
        } else if (change === 'changed') {
            const li = elements.get(entry);
            if (li) {
                fill(li, entry);
            }
        } else {
            renderTimeline();
        }
    });
    // When the timeline's box shrinks (a question bar above, a smaller window), a reader who
    // was at the newest entry stays there.
    let atEnd = true;
    list().addEventListener('scroll', () => {
        atEnd = nearBottom(list());
    });
    new ResizeObserver(() => {
        if (atEnd) {
            scrollToEnd();
        }
    }).observe(list());
    renderTimeline();
}
