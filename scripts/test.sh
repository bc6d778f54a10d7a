#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the whole
# suite, the whole suite again under AddressSanitizer + UndefinedBehavior-
# Sanitizer, the threaded tests under ThreadSanitizer, and every fuzz target
# for a bounded time (scripts/fuzz.sh).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" --test || exit 1
jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp"
failed=0
passed_total=0
failed_total=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
stage() {  # stage NAME CTEST-ARGS...
  local name=$1; shift
  echo "=== $name"
  if ! (cd "$root/$name" && ctest --output-on-failure -j "$jobs" "$@") | tee "$log"; then
    echo "=== $name: FAILED"
    failed=1
  fi
  # "N% tests passed, F tests failed out of T"
  local f t
  read -r f t < <(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' \
    "$log" | tail -n 1)
  if [ -n "${t:-}" ]; then
    passed_total=$((passed_total + t - f))
    failed_total=$((failed_total + f))
  fi
}

bash "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
stage build

bash "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address \
  -DBUILD_BENCHMARKS=OFF || exit 1
# The unit tests with full stacks, so that only Allegro's own start-up is
# let off and a bitmap a test or the engine forgets is still a leak; the
# end-to-end runs keep the quick unwinder (they run the whole game).
ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0" \
  LSAN_OPTIONS="suppressions=$root/tests/lsan-unit.supp:print_suppressions=0" \
  stage build-asan -LE 'tsan|nosan|e2e'
stage build-asan -L e2e -LE 'tsan|nosan'

bash "$root/scripts/build.sh" "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=thread \
  -DBUILD_BENCHMARKS=OFF || exit 1
if (cd "$root/build-tsan" && ctest -N -L tsan | grep -q 'Total Tests: [1-9]'); then
  stage build-tsan -L tsan
fi

echo "=== fuzz"
if ! bash "$root/scripts/fuzz.sh"; then
  echo "=== fuzz: FAILED"
  failed=1
fi

# Every benchmark once, briefly, so that they keep working; the figures are
# printed, no timing is judged.
echo "=== bench"
for b in "$root"/build/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  if ! "$b" --benchmark_min_time=0.01 --benchmark_repetitions=1; then
    echo "=== bench: $(basename "$b") FAILED"
    failed=1
  fi
done

if [ $failed -ne 0 ]; then
  echo "test: some tests FAILED"
  echo "$passed_total passed, $failed_total failed"
  exit 1
fi
echo "test: all stages passed"
echo "$passed_total passed, $failed_total failed"
