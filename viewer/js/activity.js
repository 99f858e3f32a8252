// The activity list: what was dropped on the page, handed over by the program, or happened on
// the LAN.

import {timeOfDay} from './format.js';

const kMaxEntries = 200;

/// Adds one line at the top of the list.
export function addActivity(text) {
    const list = document.getElementById('activity-list');
    const item = document.createElement('li');
    item.textContent = `${timeOfDay()}  ${text}`;
    list.prepend(item);
    while (list.children.length > kMaxEntries) {
        list.lastElementChild.remove();
    }
}

/// Shows or clears the drop highlight (files dropped go to the chosen colleague).
export function setDragOver(active) {
    document.body.classList.toggle('drag-over', active);
}

/// The activity line of a drop.
export function describeDrop({text, kind}) {
    if (kind === 1) {
        const files = text.split('|');
        return `拖入 ${files.length} 个文件: ${files.join(', ')}`;
    }
    return `拖入文字: ${text}`;
}
