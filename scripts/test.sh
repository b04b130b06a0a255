#!/usr/bin/env bash
# Builds and runs every test: the host build, the address/undefined-sanitizer build, the
# thread-sanitizer build of the concurrent tests, the arm64 build under qemu and the libFuzzer
# build; last, the arm64 library's exports.
#
# Speed (CI may give two cores): a leg's tests wait on timers, threads and process start-up
# much of the time, so they run in the background while the next leg compiles at a lower
# priority (the tests keep the CPU when they want it). The fuzz targets run alone: their
# bounds are partly in seconds, and sharing the CPU would fuzz fewer inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$PWD/build/ccache}
# Line tables are all a failing run's stack traces need; full debug information costs about a
# fifth of the compile time and slows every link.
debug_info=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)

tests_pid=
tests_leg=
# Waits for the tests running in the background and shows their output; stops on a failure.
finish_tests() {
  [[ -n $tests_pid ]] || return 0
  local rc=0
  wait "$tests_pid" || rc=$?
  echo "=== $tests_leg: tests"
  cat "build/$tests_leg.tests.log"
  tests_pid=
  if ((rc)); then
    echo "$tests_leg: tests failed" >&2
    exit "$rc"
  fi
}
# A build that fails must not leave the tests of the previous leg running.
trap '[[ -z $tests_pid ]] || kill "$tests_pid" 2>/dev/null || true' EXIT

build_leg() { # name, cmake args...
  local name=$1; shift
  echo "=== $name: build"
  nice -n 10 cmake -S . -B "build/$name" -G Ninja "$@" >/dev/null
  nice -n 10 cmake --build "build/$name" -j "$jobs"
}

test_leg_in_background() { # name, ctest args...
  local name=$1; shift
  finish_tests
  ctest --test-dir "build/$name" --output-on-failure -j "$jobs" "$@" >"build/$name.tests.log" 2>&1 &
  tests_pid=$!
  tests_leg=$name
}

build_leg host -DCMAKE_BUILD_TYPE=Debug "${debug_info[@]}"
test_leg_in_background host

build_leg asan-ubsan -DCMAKE_BUILD_TYPE=Debug "${debug_info[@]}" -DVYN_SANITIZE=address,undefined
test_leg_in_background asan-ubsan

build_leg tsan -DCMAKE_BUILD_TYPE=Debug "${debug_info[@]}" -DVYN_SANITIZE=thread \
  -DVYN_TESTS_CONCURRENT_ONLY=ON -DVYN_EXAMPLES=OFF
test_leg_in_background tsan -L concurrent

# The cross sysroot has no iconv modules: those of Debian's arm64 C library serve (for this
# leg only, not for the host programs of the next).
arm64_gconv=/usr/lib/aarch64-linux-gnu/gconv
GCONV_PATH=$arm64_gconv build_leg arm64 -DCMAKE_BUILD_TYPE=Debug "${debug_info[@]}" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake -DVYN_EXAMPLES=OFF -DVYN_TESTS_PORTABLE_ONLY=ON
GCONV_PATH=$arm64_gconv test_leg_in_background arm64 -LE host-only

build_leg fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVYN_SANITIZE=address,undefined,fuzzer-no-link -DVYN_FUZZ=ON -DVYN_NO_UNDEFINED=OFF \
  -DVYN_EXAMPLES=OFF
finish_tests
echo "=== fuzz: tests"
ctest --test-dir build/fuzz --output-on-failure -j "$jobs" -L fuzz

# The arm64 library's exports, checked by the host's checker.
VYN_EXPORT_LIBRARY=$PWD/build/arm64/lib/libVYN3_arm64-v8a.so \
  ctest --test-dir build/host -R '^Exports\.' --output-on-failure
echo "all test legs passed"
