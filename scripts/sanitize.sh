#!/usr/bin/env bash
# Builds the core, recorder and player tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs them; the first report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(util_tests format_tests capture_tests audio_tests recorder_tests app_tests posix_tests player_tests)
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=address,undefined \
  -DQUORVANE_BUILD_BENCH=OFF -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build build-asan -j"$(nproc)" --target "${targets[@]}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
  echo "== $t (address,undefined)"
  build-asan/bin/$t --gtest_brief=1 || status=1
done
exit $status
