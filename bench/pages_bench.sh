#!/usr/bin/env bash
# Page timings in the real window on the benchmark shop, under a private Xvfb and session bus.
# Needs the automation build (cmake -DCORVANE_AUTOMATION=ON) and tests/e2e's node modules.
#   bench/pages_bench.sh [build dir] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-10}
for p in "$build/src/shell/corvane" "$build/bench/page_fixture_bench"; do
  [ -x "$p" ] || { echo "pages bench: $p not built (cmake --build $build)" >&2; exit 1; }
done
[ -d "$here/tests/e2e/node_modules" ] || (cd "$here/tests/e2e" && npm ci --no-audit --no-fund --ignore-scripts)

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/data"
"$build/bench/page_fixture_bench" "$work/data"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "pages bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" NO_AT_BRIDGE=1 GTK_A11Y=none CORVANE_E2E_WORK="$work"
dbus-run-session -- node "$here/bench/pages/run.mjs" "$build/src/shell/corvane" "$work/data" "$runs" 2>/dev/null
