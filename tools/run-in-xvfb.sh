#!/usr/bin/env bash
# Runs a command in a window of its own X server (Xvfb, through xvfb-run) and exits with the command's
# own status, never with the wrapper's:
#   run-in-xvfb.sh [--screen WxHxD] command [argument ...]      (default screen: 1280x1024x24)
# The server never resets. A resetting Xvfb signals xvfb-run's shell when its last client leaves;
# where that signal meets the shell's wait for its clean-up, xvfb-run says "problem while cleaning
# up temporary directory" and exits 5, whatever the command did.
set -euo pipefail
screen=1280x1024x24
if [[ ${1-} == --screen ]]; then
  screen=$2
  shift 2
fi
if [[ $# -eq 0 ]]; then
  echo "usage: $0 [--screen WxHxD] command [argument ...]" >&2
  exit 2
fi
status_file=$(mktemp)
trap 'rm -f "$status_file"' EXIT
wrapper=0
xvfb-run -a -s "-noreset -screen 0 $screen" sh -c '"$@"; echo $? >"$0"' "$status_file" "$@" || wrapper=$?
status=$(cat "$status_file")
if [[ -z $status ]]; then
  echo "run-in-xvfb.sh: xvfb-run ended with status $wrapper before the command ended" >&2
  exit $((wrapper == 0 ? 1 : wrapper))
fi
exit "$status"
