#!/usr/bin/env bash
# Set-up, build and every test, from a clean clone: the project's one test command. The phases are
# in tools/ci-phases.sh: a normal build with every test, the unit and ui tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the concurrency tests under ThreadSanitizer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/ci-phases.sh"
for phase in "${phases[@]}"; do
  "$phase"
done
