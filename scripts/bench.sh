#!/usr/bin/env bash
# Builds every benchmark in Release with the reference libraries they compare against, and
# runs them (or only those whose names match $1, e.g. scripts/bench.sh 'blit|yuv'); further
# arguments go to each benchmark, e.g.
#   VYN_BENCH_CPU=8 scripts/bench.sh audio --benchmark_filter='S16|Stereo' --benchmark_repetitions=9
# VYN_BENCH_CPU pins the benchmarks (not the build) to that CPU; VYN_BENCH_BUILD names another
# build directory (default build/bench).
# Instruction counts on arm64: scripts/bench_arm64.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
refs=(libpixman-1-dev libcairo2-dev libpng-dev libspng-dev libyuv-dev libspeexdsp-dev libsamplerate0-dev
      libsoxr-dev libmanette-0.2-dev)
missing=()
for p in "${refs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
build=${VYN_BENCH_BUILD:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYN_BENCH=ON -DVYN_TESTS=OFF \
  -DVYN_EXAMPLES=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
filter=${1:-.}
shift $(($# > 0 ? 1 : 0))
for exe in "$build"/bench/*/*_bench; do
  [[ -x $exe && $(basename "$exe") =~ $filter ]] || continue
  echo "=== $(basename "$exe")"
  ${VYN_BENCH_CPU:+taskset -c "$VYN_BENCH_CPU"} "$exe" "$@"
done
