#!/usr/bin/env bash
# End-to-end tests of the real window. Starts a private Xvfb on a free display and a private
# session bus, then runs the test cases with node's test runner; each test starts its own
# WebKitWebDriver on a free loopback port, with a fresh data folder, which starts the program.
#   CORVANE_BINARY=<automation build of corvane> tests/e2e/run.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${CORVANE_BINARY:?CORVANE_BINARY must name an automation build of corvane}"
CORVANE_BINARY=$(cd "$(dirname "$CORVANE_BINARY")" && pwd)/$(basename "$CORVANE_BINARY")
[ -x "$CORVANE_BINARY" ] || { echo "e2e: $CORVANE_BINARY is not a program" >&2; exit 1; }
export CORVANE_BINARY
cd "$here"
for tool in Xvfb WebKitWebDriver dbus-run-session node npm; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed" >&2; exit 1; }
done

stamp=node_modules/.corvane-lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund --ignore-scripts
  cp package-lock.json "$stamp"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-e2e.XXXXXX")
xvfb_pid=""
tests_pid=""
cleanup() {
  # The test runner leads its own process group, so drivers and windows it left go with it.
  if [ -n "$tests_pid" ]; then
    kill -- "-$tests_pid" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 -- "-$tests_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb chooses a free display itself and writes its number to the descriptor given.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "e2e: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# No accessibility bus under test; its absence only produces warnings.
export NO_AT_BRIDGE=1 GTK_A11Y=none
export CORVANE_E2E_WORK="$work"

# A session bus of our own, with no services to start: nothing outside the test answers on it.
cat >"$work/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

set +e
setsid dbus-run-session --config-file="$work/session.conf" -- node --test --test-concurrency=1 --test-timeout=120000 \
  cases/*.test.js &
tests_pid=$!
wait "$tests_pid"
status=$?
set -e
exit $status
