// Runs colleague probes a few at a time, so a long colleague list or a burst of failed sends
// never turns into a burst of connections. A colleague is probed at most once at a time, and
// not again within a short gap after the last answer unless the user asks; a probe that a
// failed send asks for goes ahead of the periodic ones. Touches no page object, so it can be
// tested on its own.

/// The key a probe answer belongs to: a colleague at one address and port. An answer for a key
/// that no longer matches the colleague (the address was edited meanwhile) is stale.
export function probeKey(colleague) {
    return `${colleague.id}@${colleague.address}:${colleague.port}`;
}

export class ProbeScheduler {
    /// run(colleague, done) starts one probe and calls done(state) once; answer(colleague,
    /// state) gets every answer. parallel: probes in flight at most; gapMs: the least time
    /// between two probes of one colleague that nobody forced.
    constructor(run, answer, {parallel = 3, gapMs = 3000, now = () => Date.now()} = {}) {
        this.run_ = run;
        this.answer_ = answer;
        this.parallel_ = parallel;
        this.gapMs_ = gapMs;
        this.now_ = now;
        this.queue_ = [];            // colleagues waiting, first goes next
        this.running_ = new Set();   // keys of probes in flight
        this.lastEnd_ = new Map();   // key -> time the last answer came
    }

    /// Asks for a probe. urgent: ahead of the waiting ones; force: even within the gap. True
    /// when a probe is now running or waiting for this colleague.
    request(colleague, {urgent = false, force = false} = {}) {
        const key = probeKey(colleague);
        if (this.running_.has(key)) {
            return true;
        }
        const waiting = this.queue_.findIndex((c) => probeKey(c) === key);
        if (waiting >= 0) {
            if (urgent) {
                this.queue_.unshift(...this.queue_.splice(waiting, 1));
            }
            return true;
        }
        const last = this.lastEnd_.get(key);
        if (!force && last !== undefined && this.now_() - last < this.gapMs_) {
            return false;
        }
        if (urgent) {
            this.queue_.unshift({...colleague});
        } else {
            this.queue_.push({...colleague});
        }
        this.pump_();
        return true;
    }

    /// True while a probe of this colleague runs or waits.
    busy(colleague) {
        const key = probeKey(colleague);
        return this.running_.has(key) || this.queue_.some((c) => probeKey(c) === key);
    }

    /// Drops the waiting probes of colleagues no longer in the list (by key).
    keepOnly(colleagues) {
        const keys = new Set(colleagues.map(probeKey));
        this.queue_ = this.queue_.filter((c) => keys.has(probeKey(c)));
    }

    pump_() {
        while (this.running_.size < this.parallel_ && this.queue_.length > 0) {
            const colleague = this.queue_.shift();
            const key = probeKey(colleague);
            this.running_.add(key);
            let answered = false;
            this.run_(colleague, (state) => {
                if (answered) {
                    return;
                }
                answered = true;
                this.running_.delete(key);
                this.lastEnd_.set(key, this.now_());
                this.answer_(colleague, state);
                this.pump_();
            });
        }
    }
}
