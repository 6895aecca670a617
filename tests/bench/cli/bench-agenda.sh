#!/usr/bin/env bash
# Times `tallowin-cli month` against its floor (agenda_floor: the core's reader, the month's
# evaluation and the printing, nothing else) on the benchmark calendar at 10k, 100k and 1M
# tasks, after checking that both print the same bytes; prints each size's ratio.
# usage: tests/bench/cli/bench-agenda.sh BUILD_DIR   (the bench preset's build, e.g. build/bench)
# The times are medians (wall, ms) over ROUNDS (default 3) rounds of RUNS (default 10) runs of
# each, and mean CPU times (user + system). SIZES sets the task counts, MONTH the month (2008-03),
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
# FILES...: the median of the wall times of all their runs, in ms, and the mean CPU time
median() {
  python3 - "$@" <<'PY'
import json, statistics, sys
runs = [r for f in sys.argv[1:] for r in json.load(open(f))["results"]]
wall = [t for r in runs for t in r["times"]]
cpu = sum((r["user"] + r["system"]) * len(r["times"]) for r in runs) / len(wall)
print(f"{statistics.median(wall) * 1000:.2f} {cpu * 1000:.2f}")
PY
}
instructions() { # PROGRAM ARGS...: the instructions the whole process executes
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" >/dev/null 2>"$work/vg"
  sed -n 's/^==[0-9]*== Collected : //p' "$work/vg"
}
printf '%-8s %10s %10s %6s %10s %10s %6s  %s\n' tasks floor_ms cli_ms ratio \
  floor_cpu cli_cpu ratio 'load (1, 5, 15 min)'
for n in ${SIZES:-10000 100000 1000000}; do
  mkdir -p "$work/$n/Data"
  "$build/tests/bench/core/make_tasks" "$n" "$work/$n/Data/Default-tasks.tsk"
  "$floor" "$work/$n/Data/Default-tasks.tsk" "$month" >"$work/floor.txt"
  "$cli" --folder "$work/$n" month "$month" >"$work/cli.txt"
  if ! cmp -s "$work/floor.txt" "$work/cli.txt"; then
    echo "$n tasks: tallowin-cli month prints other lines than the floor" >&2
    exit 1
  fi
  # Rounds of each in turn, so that a change in the machine's load falls on both.
  for round in $(seq "${ROUNDS:-3}"); do
    hyperfine -N --style none --warmup 2 --runs "${RUNS:-10}" \
      --export-json "$work/floor.$round.json" "$floor $work/$n/Data/Default-tasks.tsk $month" \
      >/dev/null 2>>"$work/warnings"
    hyperfine -N --style none --warmup 2 --runs "${RUNS:-10}" \
      --export-json "$work/cli.$round.json" "$cli --folder $work/$n month $month" \
      >/dev/null 2>>"$work/warnings"
  done
  read -r f fcpu < <(median "$work"/floor.*.json)
  read -r c ccpu < <(median "$work"/cli.*.json)
  awk -v n="$n" -v f="$f" -v c="$c" -v fc="$fcpu" -v cc="$ccpu" -v l="$(load)" \
    'BEGIN { printf "%-8s %10.2f %10.2f %6.2f %10.2f %10.2f %6.2f  %s\n", n, f, c, c / f, fc, cc, cc / fc, l }'
  rm -f "$work"/*.json
  if [[ ${CALLGRIND:-0} == 1 ]]; then
    fi=$(instructions "$floor" "$work/$n/Data/Default-tasks.tsk" "$month")
    ci=$(instructions "$cli" --folder "$work/$n" month "$month")
    awk -v n="$n" -v f="$fi" -v c="$ci" \
      'BEGIN { printf "%-8s %10s %10s %6.2f  instructions (callgrind)\n", n, f, c, c / f }'
  fi
  rm -rf "${work:?}/$n"
done
