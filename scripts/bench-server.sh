#!/usr/bin/env bash
# A benchmark on a PostgreSQL server: starts a private cluster
# (pg-cluster.sh), runs build/bench/BENCH there with the arguments given, then
# stops and removes the cluster.  BENCH is the first argument when it names a
# benchmark program (bench_serverload: screens on a busy server against an
# idle one), else bench_completedlog, which copies the bench files into the
# cluster first (a few minutes).  To keep the copies between runs, start a
# cluster with `pg-cluster.sh start INFO` and set TALLYVANE_BENCH_SERVER to
# its folder yourself.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=bench_completedlog
case "${1:-}" in
bench_*) bench=$1; shift ;;
esac
exec "$here/pg-cluster.sh" run sh -c 'TALLYVANE_BENCH_SERVER=$TALLYVANE_PG_SOCKET exec "$0" "$@"' \
    "$here/../build/bench/$bench" "$@"
