#!/usr/bin/env bash
# Sets up, builds and runs every test suite: back-end tests (CTest), page tests (Vitest) and
# the end-to-end tests of the real window under a private Xvfb.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/install-deps.sh

build="$here/build-test"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_AUTOMATION=ON
cmake --build "$build" -j "$(nproc)"

status=0
echo "== back end (ctest)"
(cd "$build" && ctest --output-on-failure -j "$(nproc)") || status=1

echo "== page (vitest)"
(cd ui && npx vitest run) || status=1

if [ -x tests/e2e/run.sh ]; then
  echo "== end to end (real window under Xvfb)"
  CORVANE_BINARY="$build/src/shell/corvane" tests/e2e/run.sh || status=1
fi
exit $status
