#!/usr/bin/env bash
# Times `tallowin-cli month` against its floor (agenda_floor: the core's reader, the month's
# evaluation and the printing, nothing else) on the benchmark calendar at 10k, 100k and 1M
# tasks, after checking that both print the same bytes; prints each size's ratio.
# usage: tests/bench/cli/bench-agenda.sh BUILD_DIR   (the bench preset's build, e.g. build/bench)
# RUNS (default 10) sets hyperfine's runs, SIZES the task counts, MONTH the month (2008-03),
# CLI another tallowin-cli to time (an older build's); CALLGRIND=1 also counts both programs'
# instructions under valgrind, a measure that the machine's load does not change.
set -euo pipefail
need() { command -v "$1" >/dev/null || { echo "needs $1 (Debian package $1)" >&2; exit 2; }; }
need hyperfine
if [[ ${CALLGRIND:-0} == 1 ]]; then need valgrind; fi
build=$(cd "${1:?build folder}" && pwd)
cli=${CLI:-$build/src/cli/tallowin-cli}
floor=$build/tests/bench/cli/agenda_floor
month=${MONTH:-2008-03}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
load() { cut -d' ' -f1-3 /proc/loadavg; }
mean() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$1"; }
instructions() { # PROGRAM ARGS...: the instructions the whole process executes
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" >/dev/null 2>"$work/vg"
  sed -n 's/^==[0-9]*== Collected : //p' "$work/vg"
}
printf '%-8s %12s %12s %7s  %s\n' tasks floor_ms cli_ms ratio 'load (1, 5, 15 min)'
for n in ${SIZES:-10000 100000 1000000}; do
  mkdir -p "$work/$n/Data"
  "$build/tests/bench/core/make_tasks" "$n" "$work/$n/Data/Default-tasks.tsk"
  "$floor" "$work/$n/Data/Default-tasks.tsk" "$month" >"$work/floor.txt"
  "$cli" --folder "$work/$n" month "$month" >"$work/cli.txt"
  if ! cmp -s "$work/floor.txt" "$work/cli.txt"; then
    echo "$n tasks: tallowin-cli month prints other lines than the floor" >&2
    exit 1
  fi
  hyperfine -N --style none --warmup 2 --runs "${RUNS:-10}" --export-json "$work/floor.json" \
    "$floor $work/$n/Data/Default-tasks.tsk $month" >/dev/null 2>>"$work/warnings"
  hyperfine -N --style none --warmup 2 --runs "${RUNS:-10}" --export-json "$work/cli.json" \
    "$cli --folder $work/$n month $month" >/dev/null 2>>"$work/warnings"
  f=$(mean "$work/floor.json")
  c=$(mean "$work/cli.json")
  awk -v n="$n" -v f="$f" -v c="$c" -v l="$(load)" \
    'BEGIN { printf "%-8s %12.2f %12.2f %7.2f  %s\n", n, f * 1000, c * 1000, c / f, l }'
  if [[ ${CALLGRIND:-0} == 1 ]]; then
    fi=$(instructions "$floor" "$work/$n/Data/Default-tasks.tsk" "$month")
    ci=$(instructions "$cli" --folder "$work/$n" month "$month")
    awk -v n="$n" -v f="$fi" -v c="$ci" \
      'BEGIN { printf "%-8s %12s %12s %7.2f  instructions (callgrind)\n", n, f, c, c / f }'
  fi
  rm -rf "${work:?}/$n"
done
