#!/usr/bin/env bash
# Installs what building, testing and running VYN needs on Debian 12 (run as root).
set -euo pipefail
pkgs=(cmake ninja-build g++ ccache python3 libgtest-dev libgmock-dev googletest libbenchmark-dev
      libabsl-dev zlib1g-dev libstb-dev unicode-data openjdk-17-jdk-headless
      g++-aarch64-linux-gnu qemu-user binutils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
