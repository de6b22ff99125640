#!/usr/bin/env bash
# Runs the whole test suite again and again while two CPU hogs keep the machine busy, as a slow or
# shared CI machine would be, and stops at the first failure: the way to find tests that wait for
# a first sign of life instead of the condition they check.
#   scripts/stress_tests.sh [RUNS]          whole suite, ctest -j2 (default 20 runs)
#   scripts/stress_tests.sh --alone N REGEX each matching test N times alone, under the same load
# Expects a build in build/ (or $BUILD_DIR); logs of failed runs stay in $BUILD_DIR/stress/.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
logs="$BUILD_DIR/stress"
mkdir -p "$logs"

yes > /dev/null &
hog1=$!
yes > /dev/null &
hog2=$!
trap 'kill $hog1 $hog2 2>/dev/null || true' EXIT

cd "$BUILD_DIR"
if [ "${1:-}" = "--alone" ]; then
  runs=${2:?runs}
  pattern=${3:?regex}
  for t in $(ctest -N -R "$pattern" | sed -n 's/^ *Test *#[0-9]*: //p'); do
    if ctest -R "^$t\$" --repeat until-fail:"$runs" --output-on-failure > "stress/$t.log" 2>&1; then
      echo "$t: $runs runs passed"
    else
      echo "$t: FAILED (stress/$t.log)"
      exit 1
    fi
  done
  exit 0
fi

runs=${1:-20}
for i in $(seq "$runs"); do
  start=$(date +%s)
  if ctest --output-on-failure --timeout 600 -j2 > "stress/run$i.log" 2>&1; then
    echo "run $i of $runs passed in $(( $(date +%s) - start )) s"
    rm -f "stress/run$i.log"
  else
    echo "run $i of $runs FAILED (stress/run$i.log):"
    grep -E "FAIL!|\*\*\*Failed|Timeout" "stress/run$i.log" | head -20
    exit 1
  fi
done
