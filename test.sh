#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: once as built, then makes
# the README's pictures afresh, and runs the tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

bash scripts/build.sh
(cd build && ctest --output-on-failure -j"$jobs")
# The README's pictures, made again from the windows into a scratch folder: a step of the
# guide's walk that no longer works fails here.
shots=$(mktemp -d)
bash scripts/screenshots.sh "$shots"
for shot in "$shots"/*.png; do
  cmp -s "$shot" "docs/$(basename "$shot")" ||
    echo "note: docs/$(basename "$shot") no longer matches its window; run scripts/screenshots.sh"
done
rm -rf "$shots"

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  BUILD_DIR=build-asan CMAKE_ARGS="-DMIRELDA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Release" bash scripts/build.sh
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd build-asan && ctest --output-on-failure -j"$jobs")
fi
