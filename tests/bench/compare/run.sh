#!/usr/bin/env bash
# Times `tallowin-cli month` against remind and calcurse answering the same question (the
# tasks of March 2008) on the same tasks, at 1k, 10k and 100k tasks.
# usage: tests/bench/compare/run.sh BUILD_DIR   (a release build, e.g. build/bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 1000 10000 100000; do
  mkdir -p "$work/$n/Data"
  "$build/tests/bench/core/make_tasks" "$n" "$work/$n/Data/Default-tasks.tsk"
  python3 "$here/convert.py" "$work/$n/Data/Default-tasks.tsk" "$work/$n"
  hyperfine -N --warmup 2 --runs "${RUNS:-10}" --export-markdown "$work/$n.md" \
    -n "tallowin-cli $n" "$build/src/cli/tallowin-cli --folder $work/$n month 2008-03" \
    -n "remind $n" "remind -s1 $work/$n/tasks.rem 2008-03-01" \
    -n "calcurse $n" "calcurse -D $work/$n/calcurse -Q --from 03/01/2008 --days 31" >/dev/null
  cat "$work/$n.md"
done
