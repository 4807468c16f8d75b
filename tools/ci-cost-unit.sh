#!/usr/bin/env bash
# Compiler launcher of tools/ci-cost.sh: runs the compile and appends "<CPU s> <object> <build folder>"
# to $VELUNORA_COST_UNITS.
set -u
out=unknown
prev=""
for arg in "$@"; do
  [ "$prev" = "-o" ] && out="$arg"
  prev="$arg"
done
tmp=$(mktemp)
/usr/bin/time -f "%U %S" -o "$tmp" "$@"
status=$?
build=$(basename "$(pwd | sed -n 's#.*/\(build[^/]*\).*#\1#p')")
awk -v o="$out" -v b="${build:-?}" '{ printf "%.2f %s %s\n", $1 + $2, o, b }' "$tmp" >> "$VELUNORA_COST_UNITS"
rm -f "$tmp"
exit $status
