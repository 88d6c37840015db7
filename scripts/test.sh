#!/usr/bin/env bash
# Builds korvane and runs every test (offscreen, no display needed), then the
# row-store and grid tests again under AddressSanitizer and UBSan.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
(cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)")
"$root/scripts/test-sanitized.sh"
