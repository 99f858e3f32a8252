// The tab bar: one page section visible at a time.

/// Shows the section of a tab ("lan", "transfers", "settings").
export function showTab(name) {
    for (const button of document.querySelectorAll('.tabs [data-tab]')) {
        const active = button.dataset.tab === name;
        button.classList.toggle('active', active);
        button.setAttribute('aria-selected', String(active));
    }
    for (const section of document.querySelectorAll('main > .tab')) {
        section.hidden = section.id !== `tab-${name}`;
    }
}

/// Wires the tab buttons.
export function initTabs() {
    for (const button of document.querySelectorAll('.tabs [data-tab]')) {
        button.addEventListener('click', () => showTab(button.dataset.tab));
    }
    showTab('lan');
}
