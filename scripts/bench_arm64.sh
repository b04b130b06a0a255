#!/usr/bin/env bash
# Instructions per audio conversion on arm64, where there is only qemu-aarch64 user mode and
# timings mean nothing. The cases and checks are audio_bench's (bench/audio/convert_cases.h):
# the library, with the input put by copy and without copying, against the plain loop (as the
# compiler makes it) and the scalar loop.
#
# Builds the library for arm64 (Release) and bench/audio/convert_count against it, checks the
# counter on a loop of known length, then counts every guest instruction of runs with 1, 11
# and 21 conversions (qemu translating one instruction per block, unchained, each execution
# logged). Instructions per conversion = (count at 11 - count at 1) / 10, so start-up cancels
# out; the run at 21 checks that every conversion costs the same.
#
# Usage: scripts/bench_arm64.sh [case regex]     e.g. scripts/bench_arm64.sh 'S16|Six'
# Environment: VYN_BENCH_ARM64_BUILD build directory (default build/bench-arm64),
#              JOBS parallel qemu runs (default half the CPUs).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
root=$PWD
build=$(realpath -m "${VYN_BENCH_ARM64_BUILD:-build/bench-arm64}")
filter=${1:-.}
cpus=$(nproc)
jobs=${JOBS:-$((cpus > 1 ? cpus / 2 : 1))}
toolchain=$root/cmake/toolchain-aarch64.cmake
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

quietly() { # runs a command, showing its output only when it fails
  if ! "$@" >"$tmp/log" 2>&1; then
    cat "$tmp/log" >&2
    exit 1
  fi
}

echo "=== building for arm64 in $build"
# The library alone (the bench tree needs Google Benchmark, which the arm64 sysroot lacks),
# then the counting program against it.
quietly cmake -S . -B "$build/vyn" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DVYN_TESTS=OFF -DVYN_BENCH=OFF -DVYN_EXAMPLES=OFF
quietly cmake --build "$build/vyn" --target VYN3 -j "$cpus"
quietly cmake -S bench/audio/arm64 -B "$build/count" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVYN_LIBRARY="$build/vyn/lib/libVYN3_arm64-v8a.so"
quietly cmake --build "$build/count"

# The emulator as the arm64 test leg runs it (the toolchain file's emulator setting; the cross
# sysroot has no iconv modules, Debian's arm64 C library has: see scripts/test.sh).
read -r -a qemu <<<"$(sed -n 's/^set(CMAKE_CROSSCOMPILING_EMULATOR \(.*\))$/\1/p' "$toolchain" | tr ';' ' ')"
if ((${#qemu[@]} == 0)); then
  echo "no emulator setting in $toolchain" >&2
  exit 1
fi
qemu+=(-E GCONV_PATH=/usr/lib/aarch64-linux-gnu/gconv)
# qemu 8.1 renamed -singlestep.
if "${qemu[0]}" -h | grep -q -- '-one-insn-per-tb'; then
  qemu+=(-one-insn-per-tb)
else
  qemu+=(-singlestep)
fi
qemu_version=$("${qemu[0]}" --version | head -n1)

# Guest instructions executed by a program (one logged block = one instruction); the guest's
# own messages go to stderr.
count() {
  "${qemu[@]}" -d nochain,exec -D /dev/stdout "$@" | grep -c '^Trace'
}

echo "=== checking the counter ($qemu_version)"
for n in 1000 11000; do
  want=$((4 * n + 4))
  got=$(count "$build/count/count_calibration_$n")
  if [[ $got != "$want" ]]; then
    echo "the counter reports $got instructions for a loop of $want" >&2
    exit 1
  fi
  echo "loop of $want instructions: counted $got"
done

exe=$build/count/convert_count
# The case and variant names as the program knows them (its usage text).
usage=$("${qemu[@]}" "$exe" 2>&1 || true)
read -r -a cases <<<"$(sed -n 's/^cases: *//p' <<<"$usage")"
read -r -a variants <<<"$(sed -n 's/^variants: *//p' <<<"$usage")"
selected=()
for c in "${cases[@]}"; do
  [[ $c =~ $filter ]] && selected+=("$c")
done
if ((${#selected[@]} == 0)); then
  echo "no case matches '$filter' (cases: ${cases[*]})" >&2
  exit 1
fi

echo "=== counting (${#selected[@]} cases x ${#variants[@]} variants x 3 runs, $jobs at a time)"
measure() { # case variant repetitions
  local out=$tmp/$1.$2.$3
  if ! count "$exe" "$1" "$2" "$3" >"$out" 2>"$out.err"; then
    touch "$out.failed"
  fi
}
running=0
for c in "${selected[@]}"; do
  for v in "${variants[@]}"; do
    for r in 1 11 21; do
      measure "$c" "$v" "$r" &
      if ((++running >= jobs)); then
        wait -n
        running=$((running - 1))
      fi
    done
  done
done
wait

failed=0
for f in "$tmp"/*.failed; do
  [[ -e $f ]] || continue
  failed=1
  base=${f%.failed}
  echo "FAILED: $(basename "$base" | tr . ' '): $(cat "$base.err")" >&2
done
((failed == 0)) || exit 1

echo
echo "arm64 guest instructions per conversion of 4096 frames, (11 runs - 1 run) / 10"
echo "(x/lib: the loop's instructions over the library's, i.e. how many times fewer the library runs)"
printf '%-13s %11s %15s %11s %12s %14s %12s %17s %15s\n' case library library_nocopy plain_loop scalar_loop \
  scalar/lib plain/lib scalar/nocopy plain/nocopy
uneven=()
for c in "${selected[@]}"; do
  declare -A per=()
  for v in "${variants[@]}"; do
    n1=$(<"$tmp/$c.$v.1")
    n11=$(<"$tmp/$c.$v.11")
    n21=$(<"$tmp/$c.$v.21")
    per[$v]=$(awk -v a="$n1" -v b="$n11" 'BEGIN { printf "%.0f", (b - a) / 10 }')
    # The second ten conversions must cost what the first ten did (within 0.5%).
    if ! awk -v a="$n1" -v b="$n11" -v c="$n21" 'BEGIN { d1 = b - a; d2 = c - b; exit !((d2 - d1) ^ 2 <= (d1 / 200) ^ 2) }'; then
      uneven+=("$c/$v: $((n11 - n1)) then $((n21 - n11)) for ten conversions")
    fi
  done
  awk -v c="$c" -v l="${per[library]}" -v n="${per[library_nocopy]}" -v p="${per[plain_loop]}" -v s="${per[scalar_loop]}" \
    'function r(x, y) { return y > 0 ? sprintf("%.2fx", x / y) : "-" }
     BEGIN { printf "%-13s %11d %15d %11d %12d %14s %12s %17s %15s\n", c, l, n, p, s, r(s, l), r(p, l), r(s, n), r(p, n) }'
  unset per
done
if ((${#uneven[@]})); then
  echo
  echo "uneven costs per conversion (the figures above are the first ten):"
  printf '  %s\n' "${uneven[@]}"
fi
