#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (the engine's also under sanitizers).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh
step "setting up" "See the message above"
./scripts/setup.sh
step "building" "See the message above"
./scripts/build.sh release
./scripts/build.sh sanitize

export QT_QPA_PLATFORM=offscreen
jobs=${VELUMO_TEST_JOBS:-$(nproc)}
status=0
echo "== tests"
ctest --test-dir build/release --output-on-failure -j"$jobs" || status=1
echo "== engine tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j"$jobs" || status=1
[ $status -eq 0 ] || echo "test.sh: some tests failed; their output is above" >&2
exit $status
