#!/usr/bin/env bash
# Installs what building, testing and running VYN needs on Debian 12 (run as root).
set -euo pipefail
pkgs=(cmake ninja-build g++ ccache python3 rsync libgtest-dev libgmock-dev googletest libbenchmark-dev
      libabsl-dev zlib1g-dev libstb-dev unicode-data openjdk-17-jdk-headless
      libegl-dev libgles-dev libegl1 libgles2 libegl-mesa0 libgl1-mesa-dri
      mesa-vulkan-drivers libvulkan1 xvfb xauth libx11-dev
      clang clang-14 libclang-rt-14-dev lld g++-aarch64-linux-gnu qemu-user binutils
      zlib1g-dev:arm64)
export DEBIAN_FRONTEND=noninteractive
# The arm64 build links the target's zlib; its C library also brings the iconv modules the
# cross sysroot lacks.
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  dpkg --add-architecture arm64
  apt-get update -qq
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
