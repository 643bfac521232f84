#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: once as built, then makes
# the README's pictures afresh, and runs the tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/; SKIP_SANITIZERS=1 leaves that pass out). A phase
# that fails does not stop the run: it ends with a summary of every phase, the tests that
# failed in each and every test case that was skipped, with its reason, so that "passed"
# hides none; and exits non-zero where anything failed.
set -uo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

failed=()  # "phase: what failed", one an entry
skipped=()

# The skipped cases of the last ctest run in a build folder, from its full log.
collect_skips() {
  local log="$1/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  while IFS= read -r line; do
    skipped+=("$1: $line")
  done < <(grep -E '^SKIP +:' "$log" | sed -E 's/^SKIP +: //' || true)
}

# Runs every test of a build folder; each test that failed is noted under the phase.
run_tests() {
  local dir=$1 phase=$2 rc=0
  (cd "$dir" && ctest --output-on-failure -j"$jobs") || rc=$?
  collect_skips "$dir"
  [ "$rc" -eq 0 ] && return 0
  local list="$dir/Testing/Temporary/LastTestsFailed.log" any=0 line
  if [ -f "$list" ]; then
    while IFS= read -r line; do
      [ -n "$line" ] || continue
      failed+=("$phase: ${line#*:}")
      any=1
    done <"$list"
  fi
  [ "$any" = 1 ] || failed+=("$phase: ctest ended with $rc")
}

echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $jobs processors"
bash scripts/setup.sh || failed+=("setup: scripts/setup.sh failed")

if bash scripts/build.sh; then
  run_tests build "as built"
  # The README's pictures, made again from the windows into a scratch folder: a step of the
  # guide's walk that no longer works fails here.
  shots=$(mktemp -d)
  if bash scripts/screenshots.sh "$shots"; then
    for shot in "$shots"/*.png; do
      cmp -s "$shot" "docs/$(basename "$shot")" ||
        echo "note: docs/$(basename "$shot") no longer matches its window; run scripts/screenshots.sh"
    done
  else
    failed+=("pictures: scripts/screenshots.sh failed")
  fi
  rm -rf "$shots"
else
  failed+=("as built: the build failed")
fi

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  if BUILD_DIR=build-asan CMAKE_ARGS="-DMIRELDA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Release" bash scripts/build.sh; then
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_tests build-asan "sanitizers"
  else
    failed+=("sanitizers: the build failed")
  fi
else
  echo "The sanitizer pass was left out (SKIP_SANITIZERS=1)."
fi

echo
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg) on $jobs processors"
if [ ${#skipped[@]} -eq 0 ]; then
  echo "Skipped test cases: none."
else
  echo "Skipped test cases (${#skipped[@]}), each with the reason the machine gave:"
  printf '  %s\n' "${skipped[@]}"
fi
if [ ${#failed[@]} -eq 0 ]; then
  echo "Every phase passed."
  exit 0
fi
echo "Failed (${#failed[@]}):"
printf '  %s\n' "${failed[@]}"
exit 1
