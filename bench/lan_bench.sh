#!/usr/bin/env bash
# LAN transfer benchmark (not a test): two zv engines in two processes on 127.0.0.1.
#   1. one 1 GiB file: zv -> zv, against `curl -F` to nginx and against socat to disk;
#   2. 20 x 50 MiB at once: zv -> zv (20 upload workers), against 20 parallel `curl -F`.
# Prints each best-of-N wall time, the ratios (their time / ours: 1.0 = as fast, above = faster)
# and the peak resident memory of the sending and the receiving engine.
# Usage: bench/lan_bench.sh [runs]   (default 3; needs nginx with its echo module and socat,
# see scripts/install-deps). ZV_BENCH_MIB changes the size of the single file.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/bench_lib.sh
runs=${1:-3}
size_mib=${ZV_BENCH_MIB:-1024}
part_mib=50
parts=20

build=build-lan-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_BENCH=ON \
    -DZV_UNIT_TESTS_ONLY=ON ${ZV_BENCH_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --target lan_engine >/dev/null
engine="$PWD/$build/bin/lan_engine"

work=$(mktemp -d /tmp/zv-lan-bench.XXXXXX)
pids=()
cleanup() {
    exec 3>&- 2>/dev/null || true
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/src" "$work/in" "$work/logs" "$work/body" "$work/out"
chmod 755 "$work"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/src/big.bin"
head -c "$((part_mib * 1024 * 1024))" /dev/urandom >"$work/src/part.bin"
part_files=()
for i in $(seq -w 1 "$parts"); do
    ln -s "$work/src/part.bin" "$work/src/p$i.bin"
    part_files+=("$work/src/p$i.bin")
done

# nginx reading upload bodies to its temp folder.
nginx_port=$(free_port)
pids+=("$(start_private_nginx "$work" "$nginx_port")")

# The receiving engine, alive while file descriptor 3 is open.
zv_port=$(free_port)
mkfifo "$work/receiver.ctl"
"$engine" receive "$zv_port" "$work/in" <"$work/receiver.ctl" >"$work/receiver.out" &
receiver_pid=$!
pids+=("$receiver_pid")
exec 3>"$work/receiver.ctl"
for _ in $(seq 100); do
    grep -q listening "$work/receiver.out" 2>/dev/null && \
        curl -s -o /dev/null "http://127.0.0.1:$nginx_port/upload" && break
    sleep 0.1
done

clean() { rm -rf "$work/in/"* "$work/out/"* "$work/body/"*; sync; }
before_run() { clean; }

zv_url="http://127.0.0.1:$zv_port/"
nginx_url="http://127.0.0.1:$nginx_port/upload"
sender_peak=0
sender_growth=0
zv_send() {
    "$engine" send "$zv_url" "$@" >"$work/sender.out"
    local peak start
    peak=$(awk '/peak_rss_kib/ {print $2}' "$work/sender.out")
    start=$(awk '/start_rss_kib/ {print $2}' "$work/sender.out")
    ((peak > sender_peak)) && sender_peak=$peak
    ((peak - start > sender_growth)) && sender_growth=$((peak - start))
    return 0
}
socat_copy() {
    local port
    port=$(free_port)
    socat -u "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" "OPEN:$work/out/socat.bin,creat,trunc" &
    local listener=$!
    for _ in $(seq 100); do
        socat -u "OPEN:$1" "TCP:127.0.0.1:$port" 2>/dev/null && break
        sleep 0.02
    done
    wait "$listener"
}
curl_parallel() {
    local p=()
    for f in "$@"; do
        curl -s -f -o /dev/null -F "fd=@$f" "$nginx_url" &
        p+=($!)
    done
    wait "${p[@]}"
}

zv_single=$(best zv_send "$work/src/big.bin")
zv_send "$work/src/big.bin"
cmp -s "$work/in/big.bin" "$work/src/big.bin" || { echo "the received file differs"; exit 1; }
nginx_single=$(best curl -s -f -o /dev/null -F "fd=@$work/src/big.bin" "$nginx_url")
socat_single=$(best socat_copy "$work/src/big.bin")
zv_parallel=$(best zv_send "${part_files[@]}")
nginx_parallel=$(best curl_parallel "${part_files[@]}")
clean

exec 3>&-
wait "$receiver_pid" || true
receiver_start=$(awk '/start_rss_kib/ {print $2}' "$work/receiver.out")
receiver_peak=$(awk '/peak_rss_kib/ {print $2}' "$work/receiver.out")

python3 - "$size_mib" "$part_mib" "$parts" "$zv_single" "$nginx_single" "$socat_single" \
    "$zv_parallel" "$nginx_parallel" "$sender_peak" "$sender_growth" "$receiver_start" \
    "$receiver_peak" <<'PY'
import sys
mib, part, n = map(int, sys.argv[1:4])
zs, ns, ss, zp, np_ = map(float, sys.argv[4:9])
sender, sgrowth, rstart, rpeak = map(int, sys.argv[9:13])
rate = lambda m, t: f"{m / t:.0f} MiB/s"
print(f"single {mib} MiB: zv {zs:.3f} s ({rate(mib, zs)}), curl -F to nginx {ns:.3f} s "
      f"({rate(mib, ns)}), socat to disk {ss:.3f} s ({rate(mib, ss)})")
print(f"  ratio nginx/zv {ns / zs:.3f}, socat/zv {ss / zs:.3f}")
print(f"parallel {n} x {part} MiB: zv {zp:.3f} s ({rate(n * part, zp)}), {n} x curl -F to nginx "
      f"{np_:.3f} s ({rate(n * part, np_)})")
print(f"  ratio nginx/zv {np_ / zp:.3f}")
print(f"peak RSS: sender {sender / 1024:.1f} MiB (growth {sgrowth / 1024:.1f} MiB), receiver {rpeak / 1024:.1f} MiB "
      f"(started at {rstart / 1024:.1f} MiB, growth {(rpeak - rstart) / 1024:.1f} MiB)")
PY
