#!/usr/bin/env bash
# Builds every benchmark in Release with the reference libraries they compare against, and
# runs them (or only those whose names match $1, e.g. scripts/bench.sh 'blit|yuv').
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
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYN_BENCH=ON -DVYN_TESTS=OFF \
  -DVYN_EXAMPLES=OFF >/dev/null
cmake --build build/bench -j "$(nproc)"
filter=${1:-.}
for exe in build/bench/bench/*/*_bench; do
  [[ -x $exe && $(basename "$exe") =~ $filter ]] || continue
  echo "=== $(basename "$exe")"
  "$exe"
done
