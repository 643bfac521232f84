#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: once as built, then makes
# the README's pictures afresh, and runs the tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/; SKIP_SANITIZERS=1 leaves that pass out). Ends by
# listing every test case that was skipped, with its reason, so that "passed" hides none.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# The skipped cases of the last ctest run in a build folder, from its full log.
skipped=()
collect_skips() {
  local log="$1/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  while IFS= read -r line; do
    skipped+=("$1: $line")
  done < <(grep -E '^SKIP +:' "$log" | sed -E 's/^SKIP +: //' || true)
}

bash scripts/build.sh
(cd build && ctest --output-on-failure -j"$jobs")
collect_skips build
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
  collect_skips build-asan
else
  echo "The sanitizer pass was left out (SKIP_SANITIZERS=1)."
fi

if [ ${#skipped[@]} -eq 0 ]; then
  echo "Skipped test cases: none."
else
  echo "Skipped test cases (${#skipped[@]}), each with the reason the machine gave:"
  printf '  %s\n' "${skipped[@]}"
fi
