#!/usr/bin/env bash
# bounded.sh SECONDS COMMAND...: runs a test (COMMAND, in this process's place) with a bound
# that catches a hang and not a busy machine. SECONDS is counted two ways, and the first to
# run out ends the test: processor seconds of each of its processes (a loop that never ends;
# a busy machine hardly adds to them), and wall seconds as an idle machine counts them, each
# second divided by how busy the machine is meanwhile (a wait that never ends). How busy: the
# load average of the last minute over the processors, never below 1. QtTest's own limit on a
# test function, which counts the clock, is set as far out as CTest's.
set -u
seconds=$1
shift
cpus=$(nproc)
ulimit -S -t "$seconds"
# QtTest ends a test function after 5 minutes on the clock: that bound is this script's now.
export QTEST_FUNCTION_TIMEOUT=${QTEST_FUNCTION_TIMEOUT:-$((seconds * 12 * 1000))}
test_pid=$$

# The processes the test started, deepest first; the watchdog ($watchdog) is left out.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    [ "$child" = "$watchdog" ] && continue
    descendants "$child"
    echo "$child"
  done
}

# Gone, or ended and waiting to be reaped.
running() {
  local stat
  stat=$(cat "/proc/$test_pid/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

(
  exec </dev/null >/dev/null
  watchdog=$BASHPID
  budget=$((seconds * 1000)) counted=0 step=500
  while sleep 0.5 && running; do
    read -r load _ </proc/loadavg
    # In hundredths: "25.40" is 2540.
    whole=${load%%.*} part=${load#*.}00
    centi=$((10#$whole * 100 + 10#${part:0:2}))
    idle=$((cpus * 100))
    [ "$centi" -gt "$idle" ] && idle_share=$((step * idle / centi)) || idle_share=$step
    counted=$((counted + idle_share))
    if [ "$counted" -ge "$budget" ]; then
      echo "bounded.sh: $* ran past its $seconds s as an idle machine counts them (load now $load on $cpus processors); ended" >&2
      for pid in $(descendants "$test_pid"); do kill -KILL "$pid" 2>/dev/null; done
      # A QtTest program names the case it was in as it aborts.
      kill -ABRT "$test_pid" 2>/dev/null
      for _ in 1 2 3 4 5 6 7 8 9 10; do
        running || exit 0
        sleep 0.5
      done
      kill -KILL "$test_pid" 2>/dev/null
      exit 0
    fi
  done
) &
exec "$@"
