#!/usr/bin/env bash
# Builds and runs every test: the host build, the address/undefined-sanitizer build, the
# thread-sanitizer build of the concurrent tests, and the arm64 build under qemu.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$PWD/build/ccache}

leg() { # name, ctest args..., -- cmake args...
  local name=$1; shift
  local ctest_args=()
  while (($#)) && [[ $1 != -- ]]; do ctest_args+=("$1"); shift; done
  shift
  echo "=== $name"
  cmake -S . -B "build/$name" -G Ninja "$@" >/dev/null
  cmake --build "build/$name" -j "$jobs"
  ctest --test-dir "build/$name" --output-on-failure -j "$jobs" "${ctest_args[@]}"
}

leg host -- -DCMAKE_BUILD_TYPE=Debug
leg asan-ubsan -- -DCMAKE_BUILD_TYPE=Debug -DVYN_SANITIZE=address,undefined
leg tsan -L concurrent -- -DCMAKE_BUILD_TYPE=Debug -DVYN_SANITIZE=thread -DVYN_TESTS_CONCURRENT_ONLY=ON -DVYN_EXAMPLES=OFF
# The cross sysroot has no iconv modules: those of Debian's arm64 C library serve.
export GCONV_PATH=/usr/lib/aarch64-linux-gnu/gconv
leg arm64 -LE host-only -- -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake -DVYN_EXAMPLES=OFF -DVYN_TESTS_PORTABLE_ONLY=ON
unset GCONV_PATH
leg fuzz -L fuzz -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVYN_SANITIZE=address,undefined,fuzzer-no-link -DVYN_FUZZ=ON -DVYN_NO_UNDEFINED=OFF \
  -DVYN_EXAMPLES=OFF
# The arm64 library's exports, checked by the host's checker.
VYN_EXPORT_LIBRARY=$PWD/build/arm64/lib/libVYN3_arm64-v8a.so \
  ctest --test-dir build/host -R '^Exports\.' --output-on-failure
echo "all test legs passed"
