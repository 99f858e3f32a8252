#!/usr/bin/env bash
# HTTP client benchmark: a 1 GiB download to disk and a 1 GiB multipart upload through our
# client against curl (`curl -o` and `curl -F`), both served by a private nginx on 127.0.0.1.
# Prints each best-of-N time and the ratio curl time / our time (1.0 = as fast as curl).
# Usage: bench/http_bench.sh [runs]   (default 3; needs nginx and its echo module, see
# scripts/install-deps)
set -euo pipefail
cd "$(dirname "$0")/.."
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

# A free port on 127.0.0.1.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
echo_module=/usr/lib/nginx/modules/ngx_http_echo_module.so
cat >"$work/nginx.conf" <<CONF
load_module $echo_module;
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/logs/error.log warn;
events { worker_connections 64; }
http {
    access_log off;
    sendfile on;
    client_body_temp_path $work/body;
    server {
        listen 127.0.0.1:$port;
        root $work/www;
        location = /upload {
            client_max_body_size 0;
            client_body_buffer_size 1m;
            echo_read_request_body;
            echo "ok";
        }
    }
}
CONF
[[ $(id -u) -eq 0 ]] && sed -i '1i user root;' "$work/nginx.conf"
nginx -p "$work" -c "$work/nginx.conf" &
nginx_pid=$!
for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && break
    sleep 0.1
done

now() { date +%s.%N; }
# best <command...>: runs the command $runs times, prints the shortest wall time in seconds.
best() {
    local bestTime=""
    for _ in $(seq "$runs"); do
        rm -f "$work/out/"*
        local t0 t1
        t0=$(now)
        "$@" >/dev/null
        t1=$(now)
        bestTime=$(python3 -c "import sys; a=float('$t1')-float('$t0'); b='$bestTime'; print(min(a, float(b)) if b else a)")
    done
    echo "$bestTime"
}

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
