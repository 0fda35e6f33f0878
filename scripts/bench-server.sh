#!/usr/bin/env bash
# The completed tasks log benchmark on a PostgreSQL server: starts a private
# cluster (pg-cluster.sh), copies the bench files into it (a few minutes),
# runs build/bench/bench_completedlog there with the arguments given, then
# stops and removes the cluster.  To keep the copies between runs, start a
# cluster with `pg-cluster.sh start INFO` and set TALLYVANE_BENCH_SERVER to
# its folder yourself.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/pg-cluster.sh" run sh -c 'TALLYVANE_BENCH_SERVER=$TALLYVANE_PG_SOCKET exec "$0" "$@"' \
    "$here/../build/bench/bench_completedlog" "$@"
