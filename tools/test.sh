#!/usr/bin/env bash
# Sets up the machine, builds the engine and its tests and runs them (Debug, GCC, in build/test).
#   --sanitize  with AddressSanitizer and UndefinedBehaviorSanitizer, in build/asan
#   --release   the Release configuration, in build/rel
#   --clang     Debug with clang, in build/clang
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/bootstrap.sh"
build="$root/build/test"
options=(-DCMAKE_BUILD_TYPE=Debug)
case "${1:-}" in
  "") ;;
  --sanitize)
    build="$root/build/asan"
    options+=(-DQS_SANITIZE=ON)
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ;;
  --release)
    build="$root/build/rel"
    options=(-DCMAKE_BUILD_TYPE=Release)
    ;;
  --clang)
    build="$root/build/clang"
    options+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    ;;
  *)
    echo "usage: $0 [--sanitize | --release | --clang]" >&2
    exit 2
    ;;
esac
cmake -S "$root" -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
# Tests that measure real time (sound rendered as it plays, processes killed or signalled after a
# delay, real windows) run one at a time after the rest, so the parallel run cannot starve them.
timed='^(SoundRender|SilentSound|SaveFileKill|BundledData|GameProcess|DemoReplay|XvfbInput|GameDemo)\.'
ctest --output-on-failure -j"$(nproc)" -E "$timed"
ctest --output-on-failure -R "$timed"
