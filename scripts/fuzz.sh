#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer)
# into build/fuzz (FUZZ_BUILD) and runs each from its checked-in corpus (fuzz/corpus/<target>) for a fixed
# number of runs with a fixed seed, so a run is repeatable and a crash found once stays found
# once its input is added to the corpus. FUZZ_RUNS sets the runs per target (default 4000, and
# 400 for the whole-game touchStream target, whose every run starts a product); FUZZ_SECONDS
# runs each target for that long instead (a real fuzzing session); FUZZ_TARGETS names the
# targets to run (default: all).
set -euo pipefail
cd "$(dirname "$0")/.."
CC_FUZZ=${CC_FUZZ:-clang-14}
CXX_FUZZ=${CXX_FUZZ:-clang++-14}
BUILD=${FUZZ_BUILD:-build/fuzz}
cmake -S . -B "$BUILD" -DZV_TESTS=OFF -DZV_FUZZ=ON -DCMAKE_BUILD_TYPE=Fuzz \
  -DCMAKE_C_COMPILER="$CC_FUZZ" -DCMAKE_CXX_COMPILER="$CXX_FUZZ" \
  -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" >/dev/null
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" --target fuzz_dataFile fuzz_levelFile fuzz_driverLine fuzz_touchStream
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
for pair in dataFile:data:4000 levelFile:level:4000 driverLine:driver:4000 touchStream:touch:400; do
  IFS=: read -r target folder runs <<<"$pair"
  case " ${FUZZ_TARGETS:-$target} " in *" $target "*) ;; *) continue ;; esac
  corpus=fuzz/corpus/$folder
  if [ -n "${FUZZ_SECONDS:-}" ]; then limit=(-max_total_time="$FUZZ_SECONDS"); else limit=(-runs="${FUZZ_RUNS:-$runs}" -seed=1); fi
  work=$(mktemp -d)
  # New inputs go to the scratch folder: the checked-in corpus stays as it is. So does whatever
  # the target writes to the temporary folder, which goes with the scratch folder.
  mkdir -p "$work/tmp"
  if TMPDIR="$work/tmp" "$BUILD"/fuzz/fuzz_"$target" "${limit[@]}" -artifact_prefix="$work/" -print_final_stats=1 \
      "$work" "$corpus" >"$work/log.txt" 2>&1; then
    echo "fuzz $target: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$work/log.txt" || echo done)"
    rm -rf "$work"
  else
    echo "fuzz $target: FAILED; the log and the input that failed are in $work" >&2
    tail -40 "$work/log.txt" >&2
    status=1
  fi
done
exit $status
