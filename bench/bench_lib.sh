# Shared pieces of the benchmark scripts (sourced, not run).

# A free TCP port on 127.0.0.1.
free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# start_private_nginx <work folder> <port> [document root]: an nginx of our own on 127.0.0.1
# that serves the root (when given) and reads upload bodies at /upload to its temp folder,
# answering "ok". Prints its process id.
start_private_nginx() {
    local work=$1 port=$2 root=${3:-}
    mkdir -p "$work/logs" "$work/body"
    cat >"$work/nginx.conf" <<CONF
load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/logs/error.log warn;
events { worker_connections 256; }
http {
    access_log off;
    sendfile on;
    client_body_temp_path $work/body;
    server {
        listen 127.0.0.1:$port;
        ${root:+root $root;}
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
    nginx -p "$work" -c "$work/nginx.conf" >/dev/null 2>&1 &
    echo $!
}

now() { date +%s.%N; }

# best <command...>: the shortest wall time of $runs runs, in seconds; calls before_run (when
# the script defines it) ahead of each run.
best() {
    local bestTime=""
    for _ in $(seq "$runs"); do
        if declare -F before_run >/dev/null; then before_run; fi
        local t0 t1
        t0=$(now)
        "$@" >/dev/null
        t1=$(now)
        bestTime=$(python3 -c "a=float('$t1')-float('$t0'); b='$bestTime'; print(min(a, float(b)) if b else a)")
    done
    echo "$bestTime"
}
