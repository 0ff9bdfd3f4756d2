#!/usr/bin/env bash
# Sets up the machine, builds the fuzz targets with clang (in build/fuzz) and runs each target
# fuzz/fuzz_<kind> once over every seed in fuzz/corpus/<kind>: a regression check, not fuzzing (see
# fuzz/README.md for that). A crash, a sanitizer report or a leak fails it, and so does a target without
# a corpus folder or a corpus folder without a target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/bootstrap.sh"
build="$root/build/fuzz"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DQS_FUZZ=ON -DQS_TESTS=OFF -DQS_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
kinds=()
for folder in "$root"/fuzz/corpus/*/; do
  kinds+=("$(basename "$folder")")
done
for target in "$build"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  kind=${target##*/fuzz_}
  if [ ! -d "$root/fuzz/corpus/$kind" ]; then
    echo "fuzz: $target has no corpus folder fuzz/corpus/$kind" >&2
    failed=1
  fi
done
for kind in "${kinds[@]}"; do
  target="$build/fuzz/fuzz_$kind"
  if [ ! -x "$target" ]; then
    echo "fuzz: fuzz/corpus/$kind has no target fuzz_$kind" >&2
    failed=1
    continue
  fi
  mapfile -t seeds < <(find "$root/fuzz/corpus/$kind" -type f | sort)
  if [ "${#seeds[@]}" -eq 0 ]; then
    echo "fuzz: fuzz/corpus/$kind is empty" >&2
    failed=1
    continue
  fi
  # Given files rather than folders, libFuzzer runs each once and writes nothing.
  if "$target" -close_fd_mask=3 "${seeds[@]}" >"$build/fuzz_$kind.log" 2>&1; then
    echo "fuzz: fuzz_$kind ran ${#seeds[@]} seeds"
  else
    cat "$build/fuzz_$kind.log" >&2
    echo "fuzz: fuzz_$kind failed on its corpus (log above)" >&2
    failed=1
  fi
done
exit "$failed"
