#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + AddressSanitizer +
# UndefinedBehaviorSanitizer) in build-fuzz/, writes their seed corpora from
# the data builder's DAT/ and runs every target for a bounded time, all at
# once. Crashing inputs land in build-fuzz/crashes/; to keep one as a
# regression case, copy it into fuzz/regress/<target>/ (the unit test
# fuzz_replay replays that folder in every test pass).
#   scripts/fuzz.sh [seconds per target, default 30]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${FUZZ_SECONDS:-30}}
dir="$root/build-fuzz"

CC=clang CXX=clang++ bash "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFUZZ=ON -DSANITIZE=address -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF || exit 1

targets=()
for exe in "$dir"/fuzz/fuzz_*; do
  [ -x "$exe" ] && targets+=("$(basename "$exe" | sed 's/^fuzz_//')")
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets built"; exit 1; }

seeds="$dir/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{fpg,fnt,palette,data_file,ogg} "$dir/crashes"
"$dir/fuzz/make_seeds" "$dir/DAT" "$seeds" || exit 1

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:allocator_may_return_null=1"
cat "$root/tests/lsan.supp" "$root/fuzz/lsan.supp" >"$dir/lsan.supp"
export LSAN_OPTIONS="suppressions=$dir/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

pids=()
for t in "${targets[@]}"; do
  case $t in ogg_*) seed_dir="$seeds/ogg" ;; *) seed_dir="$seeds/$t" ;; esac
  corpus="$dir/corpus/$t"
  regress="$root/fuzz/regress/$t"
  mkdir -p "$corpus" "$regress"
  # The first folder takes what the run finds; the others only seed it.
  # libvorbisfile has no frame pointers: only the slow unwinder reaches the
  # frame the leak suppression names.
  case $t in ogg_*) unwind=":fast_unwind_on_malloc=0" ;; *) unwind="" ;; esac
  # Without -max_len libFuzzer takes its largest seed, and from an empty
  # corpus 4096 bytes: less than a font's 5452-byte header, so the font
  # target would never see a glyph. Each format gets room for what it reads:
  # a font's header and a few glyphs, the at most 1394 bytes a palette
  # loader reads, more than Ini.dat's 32 bytes, and for a collection or an
  # Ogg stream its header and several records or pages (their seeds are up
  # to 48 KB).
  case $t in
    fnt) max_len=16384 ;;
    palette) max_len=2048 ;;
    data_file) max_len=256 ;;
    *) max_len=65536 ;;
  esac
  ASAN_OPTIONS="$ASAN_OPTIONS$unwind" "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -timeout=20 -max_len=$max_len -print_final_stats=1 \
    -artifact_prefix="$dir/crashes/$t-" "$corpus" "$seed_dir" "$regress" \
    >"$dir/fuzz_$t.log" 2>&1 &
  pids+=($!)
done

failed=0
printf "%-10s %8s %10s %8s  %s\n" target seconds inputs corpus result
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; failed=1; fi
  log="$dir/fuzz_$t.log"
  runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  secs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' "$log" | tail -1)
  size=$(ls "$dir/corpus/$t" | wc -l)
  printf "%-10s %8s %10s %8s  %s\n" "$t" "${secs:-?}" "${runs:-?}" "$size" "$result"
  if [ $result = FAILED ]; then
    echo "--- $log:"
    grep -A40 -m1 'ERROR\|==[0-9]*==\|fuzz:' "$log" | head -60
  fi
done
if [ $failed -ne 0 ]; then
  echo "fuzz: a target FAILED (inputs in $dir/crashes/)"
  exit 1
fi
echo "fuzz: all targets ran clean"
