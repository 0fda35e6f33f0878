#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests: initdb into a temporary folder,
# the server listening only on a Unix socket in that folder (no TCP port).
#
#   pg-cluster.sh start INFO_FILE   starts one; INFO_FILE receives its folder
#   pg-cluster.sh stop INFO_FILE    stops it and removes the folder
#   pg-cluster.sh run COMMAND...    starts one, runs COMMAND with
#                                   TALLYVANE_PG_SOCKET set, then stops and
#                                   removes it whatever COMMAND's outcome
#   pg-cluster.sh server stop|start|restart DIR
#                                   stops (fast), starts or restarts (fast)
#                                   the server of the cluster in DIR and
#                                   keeps its files, as an administrator
#                                   would (for the tests of lost connections)
#
# The server refuses to run as root: as root it runs as the postgres system
# user (from the postgresql package), which owns the folder.  Connections
# over the socket are trusted, but for the user tallyvane_pw, who must give
# the password "secret" (for the tests of a wrong password); it may create
# roles, as the login that writes an office's master project to its server
# must (the project's group roles are made with it).
set -euo pipefail

bindir() {
    local d
    for d in /usr/lib/postgresql/*/bin; do
        [ -x "$d/pg_ctl" ] && { echo "$d"; return 0; }
    done
    command -v pg_ctl >/dev/null && { dirname "$(command -v pg_ctl)"; return 0; }
    echo "pg-cluster.sh: PostgreSQL server programs not found (install postgresql)" >&2
    return 1
}

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

server_options() {
    echo "-c listen_addresses='' -c unix_socket_directories='$1' -c fsync=off -c max_connections=200"
}

server() {
    local action=$1 dir=$2 bin
    bin=$(bindir)
    case "$action" in
    stop) as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null ;;
    start) as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -o "$(server_options "$dir")" start >/dev/null ;;
    restart) as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -t 60 -o "$(server_options "$dir")" restart >/dev/null ;;
    *) echo "pg-cluster.sh: server stop|start|restart DIR" >&2; return 2 ;;
    esac
}

start() {
    local info=$1 bin dir
    bin=$(bindir)
    dir=$(mktemp -d /tmp/tallyvane-pg.XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    echo "$dir" > "$info"
    as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; return 1; }
    as_owner tee "$dir/data/pg_hba.conf" >/dev/null <<'HBA'
local all tallyvane_pw scram-sha-256
local all all trust
HBA
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -o "$(server_options "$dir")" start >/dev/null \
        || { cat "$dir/server.log" >&2; return 1; }
    "$bin/psql" -h "$dir" -U postgres -d postgres -qAt -v ON_ERROR_STOP=1 \
        -c "CREATE ROLE tallyvane_pw LOGIN CREATEROLE PASSWORD 'secret'" >/dev/null
    echo "PostgreSQL test cluster at $dir"
}

stop() {
    local info=$1 bin dir
    [ -f "$info" ] || return 0
    dir=$(cat "$info")
    bin=$(bindir)
    if [ -n "$dir" ] && [ -d "$dir" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
        rm -rf "$dir"
    fi
    rm -f "$info"
}

case "${1:-}" in
start) start "$2" ;;
stop) stop "$2" ;;
server) server "$2" "$3" ;;
run)
    shift
    info=$(mktemp /tmp/tallyvane-pg-info.XXXXXX)
    trap 'stop "$info"' EXIT
    trap 'exit 130' INT TERM
    start "$info"
    TALLYVANE_PG_SOCKET=$(cat "$info") "$@"
    ;;
*)
    echo "usage: pg-cluster.sh start INFO_FILE | stop INFO_FILE | server stop|start|restart DIR | run COMMAND..." >&2
    exit 2
    ;;
esac
