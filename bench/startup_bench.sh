#!/usr/bin/env bash
# Start-up to first render of the real program against a blank WebKitGTK window, both under a
# private Xvfb, N runs each (default 15); prints the medians.
#   bench/startup_bench.sh [build dir] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-15}
corvane="$build/src/shell/corvane"
blank="$build/src/shell/corvane-blank-window"
for p in "$corvane" "$blank"; do
  [ -x "$p" ] || { echo "startup bench: $p not built (cmake --build $build)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "startup bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" NO_AT_BRIDGE=1 GTK_A11Y=none
dbus-run-session -- node "$here/bench/startup/run.mjs" "$corvane" "$blank" "$runs" 2>/dev/null
