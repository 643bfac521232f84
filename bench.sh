#!/usr/bin/env bash
# Installs what is missing, builds, and prints the performance figures of the suite, each
# beside its reference and target. The windows are drawn on an X server: the one in
# $DISPLAY, else a private Xvfb (1280x1024) for the length of the run.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
bash scripts/build.sh
unset QT_QPA_PLATFORM
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 199); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      break
    fi
  done
  trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null' EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
fi
build/bench/mirelda_bench
