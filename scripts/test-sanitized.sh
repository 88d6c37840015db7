#!/usr/bin/env bash
# Builds the row-store and DataWindow view tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs them (offscreen); any
# sanitizer report fails. Only those test programs and what they link are
# built. Installs nothing: g++ brings the sanitizers' runtimes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tests=(korvane_test_dw korvane_test_dw_views)
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
start=$(date +%s)

echo "== Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer): ${tests[*]}"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" --parallel "$jobs" --target "${tests[@]}"
built=$(date +%s)

cd "$root/build-asan"
pattern="^($(IFS='|'; echo "${tests[*]}"))\$"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error --parallel "$jobs" -R "$pattern"
# A finding that did not end its test still fails the run.
if grep -En 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior|Leak)Sanitizer' \
    Testing/Temporary/LastTest.log; then
  echo "== Sanitizer reports above (full output: build-asan/Testing/Temporary/LastTest.log)" >&2
  exit 1
fi
echo "== Sanitizer run clean: built in $((built - start)) s, tests ran in $(($(date +%s) - built)) s"
