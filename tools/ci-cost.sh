#!/usr/bin/env bash
# What the test command costs: runs each phase of tools/test.sh under /usr/bin/time in the current
# tree (best a fresh clone, so that nothing is built yet) and prints wall and CPU time per phase,
# then the ten slowest translation units (CPU seconds of the compiler) and the ten slowest tests.
#   bash tools/ci-cost.sh [report folder]            (default: build-cost/)
#   bash tools/ci-cost.sh --report <report folder>   prints the figures of an earlier run again
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
report_only=0
if [ "${1:-}" = "--report" ]; then
  report_only=1
  shift
fi
report="${1:-$root/build-cost}"
mkdir -p "$report"
report="$(cd "$report" && pwd)"
if [ "$report_only" = 0 ]; then
  : > "$report/phases.txt"
  : > "$report/units.txt"
fi

# Every compile goes through a launcher that records its CPU time (first configure only: CMake
# takes the launcher from the environment when it creates a build folder).
export CMAKE_C_COMPILER_LAUNCHER="$here/ci-cost-unit.sh"
export CMAKE_CXX_COMPILER_LAUNCHER="$here/ci-cost-unit.sh"
export VELUNORA_COST_UNITS="$report/units.txt"

print_report() {
  # head ends its reading early: the sorts before it must not fail the report.
  set +o pipefail
  echo "phase              wall s    CPU s   (user + system)"
  awk '{ cpu = $3 + $4; wall += $2; total += cpu;
         printf "%-16s %8.0f %8.0f\n", $1, $2, cpu }
       END { printf "%-16s %8.0f %8.0f   = %.1f CPU-minutes\n", "all", wall, total, total / 60 }' "$report/phases.txt"

  echo
  echo "ten slowest translation units (CPU s, build folder)"
  sort -k1,1 -g -r "$report/units.txt" | head -n 10 | awk '{ printf "%8.1f  %s (%s)\n", $1, $2, $3 }'
  awk '{ n[$3]++; s[$3] += $1 } END { for (b in n) printf "  %s: %d units, %.0f CPU s\n", b, n[b], s[b] }' \
    "$report/units.txt" | sort

  echo
  echo "ten slowest tests (wall s, build folder)"
  for log in tests tests_asan; do
    sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*Passed *\([0-9.]*\) sec$/\2 \1/p' "$report/$log.log" |
      sort -g -r | head -n 10 | awk -v b="$log" '{ printf "%8.1f  %s (%s)\n", $1, $2, b }'
  done
}

if [ "$report_only" = 1 ]; then
  print_report
  exit 0
fi

source "$here/ci-phases.sh"
for phase in "${phases[@]}"; do
  /usr/bin/time -f "$phase %e %U %S" -a -o "$report/phases.txt" \
    bash "$here/ci-phases.sh" "$phase" > "$report/$phase.log" 2>&1 \
    || { echo "phase $phase failed: see $report/$phase.log" >&2; exit 1; }
done

print_report
