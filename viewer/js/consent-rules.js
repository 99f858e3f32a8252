// Who may send us files: the decisions behind "ask before receiving" and "accept files only
// from saved colleagues". Pure logic (no page, no program objects), so Node can test it.
//
// The receive server asks about every file before it reads it and, while the user is being
// asked, asks again every few hundred milliseconds (for at most 20 s, then it refuses on its
// own). One question per sender is shown; the user's answer covers that sender's further files
// for a while (a batch is asked about once), and no answer is a refusal.

/// How long a prompt waits for the user (below the server's own 20 s), how long an answer
/// covers a sender's further files (renewed by every file it covers), after how long without a
/// question a prompt is dropped (the sender gave up), and how many senders are asked about at
/// once (a peer that makes up sender ids cannot bury the page in questions: the rest are
/// refused).
export const kDefaultTiming = {askMs: 18000, coverMs: 60000, goneMs: 2500, maxAsking: 4};

/// A fresh set of decisions. judge() says what to do with a file; decide() records the user's
/// answer; sweep() ends prompts that ran out.
export function createConsentRules(timing = kDefaultTiming) {
    const {askMs, coverMs, goneMs, maxAsking} = {...kDefaultTiming, ...timing};
    const decisions = new Map();  // sender -> {accepted, until}
    const pending = new Map();    // sender -> {since, last}

    return {
        /// What to do with a file from sender at time now: 'accept', 'refuse' or 'ask' (the
        /// user is being asked). settings: {ask, onlySaved, saved}: asking is on, only saved
        /// colleagues may send, the sender is a saved colleague.
        judge(sender, now, {ask, onlySaved, saved}) {
            if (onlySaved && !saved) {
                return 'refuse';
            }
            if (!ask) {
                return 'accept';
            }
            const decision = decisions.get(sender);
            if (decision && now < decision.until) {
                decision.until = now + coverMs;
                return decision.accepted ? 'accept' : 'refuse';
            }
            decisions.delete(sender);
            const prompt = pending.get(sender);
            if (!prompt) {
                if (pending.size >= maxAsking) {
                    return 'refuse';
                }
                pending.set(sender, {since: now, last: now});
                return 'ask';
            }
            if (now - prompt.since >= askMs) {
                pending.delete(sender);
                decisions.set(sender, {accepted: false, until: now + coverMs});
                return 'refuse';
            }
            prompt.last = now;
            return 'ask';
        },

        /// Records the user's answer about sender.
        decide(sender, accepted, now) {
            pending.delete(sender);
            decisions.set(sender, {accepted: Boolean(accepted), until: now + coverMs});
        },

        /// True while the user is being asked about sender.
        isPending(sender) {
            return pending.has(sender);
        },

        /// Ends the prompts that ran out by now: [{sender, outcome}] with outcome 'timeout'
        /// (no answer: refused) or 'gone' (nobody asks any more: nothing decided).
        sweep(now) {
            const ended = [];
            for (const [sender, prompt] of pending) {
                if (now - prompt.since >= askMs) {
                    pending.delete(sender);
                    decisions.set(sender, {accepted: false, until: now + coverMs});
                    ended.push({sender, outcome: 'timeout'});
                } else if (now - prompt.last >= goneMs) {
                    pending.delete(sender);
                    ended.push({sender, outcome: 'gone'});
                }
            }
            return ended;
        },
    };
}
