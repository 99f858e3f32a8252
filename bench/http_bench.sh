#!/usr/bin/env bash
# HTTP client benchmark: a 1 GiB download to disk and a 1 GiB multipart upload through our
# client against curl (`curl -o` and `curl -F`), both served by a private nginx on 127.0.0.1.
# Prints each best-of-N time and the ratio curl time / our time (1.0 = as fast as curl).
# Usage: bench/http_bench.sh [runs]   (default 3; needs nginx and its echo module, see
# scripts/install-deps)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/bench_lib.sh
runs=${1:-3}
size_mib=${ZV_BENCH_MIB:-1024}

build=build-net-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_BENCH=ON \
    -DZV_UNIT_TESTS_ONLY=ON >/dev/null
cmake --build "$build" --target http_bench >/dev/null
bench="$PWD/$build/bin/http_bench"

work=$(mktemp -d /tmp/zv-http-bench.XXXXXX)
nginx_pid=""
cleanup() {
    if [[ -n "$nginx_pid" ]]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/www" "$work/logs" "$work/body" "$work/out"
chmod 755 "$work" "$work/www"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/www/big.bin"
chmod 644 "$work/www/big.bin"

port=$(free_port)
nginx_pid=$(start_private_nginx "$work" "$port" "$work/www")
for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && break
    sleep 0.1
done

before_run() { rm -f "$work/out/"*; }

url="http://127.0.0.1:$port"
curl_down=$(best curl -s -f -o "$work/out/curl.bin" "$url/big.bin")
ours_down=$(best "$bench" download "$url/big.bin" "$work/out/ours.bin")
"$bench" download "$url/big.bin" "$work/out/check.bin" >/dev/null
cmp -s "$work/out/check.bin" "$work/www/big.bin" || { echo "downloaded file differs"; exit 1; }
rm -f "$work/out/"*
curl_up=$(best curl -s -f -o /dev/null -F "fd=@$work/www/big.bin" "$url/upload")
ours_up=$(best "$bench" upload "$url/upload" "$work/www/big.bin")

python3 - "$size_mib" "$curl_down" "$ours_down" "$curl_up" "$ours_up" <<'PY'
import sys
mib, cd, od, cu, ou = int(sys.argv[1]), *map(float, sys.argv[2:])
print(f"download {mib} MiB: curl -o {cd:.3f} s ({mib/cd:.0f} MiB/s), ours {od:.3f} s ({mib/od:.0f} MiB/s), ratio {cd/od:.3f}")
print(f"upload   {mib} MiB: curl -F {cu:.3f} s ({mib/cu:.0f} MiB/s), ours {ou:.3f} s ({mib/ou:.0f} MiB/s), ratio {cu/ou:.3f}")
PY
