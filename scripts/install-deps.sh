#!/usr/bin/env bash
# Installs the Debian packages that the build (and, with --tests, the tests
# and benchmarks) need, when any of them is missing.
set -euo pipefail
build_pkgs=(g++ cmake ninja-build pkg-config libjpeg-dev libpng-dev libzip-dev qt6-base-dev libgdal-dev help2man)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev proj-bin gdal-bin avce00 python3-gdal parallel openssh-server zip unzip time bc
           python3 wine xvfb xauth strace gcc-mingw-w64-x86-64)
pkgs=("${build_pkgs[@]}")
if [[ "${1:-}" == "--tests" ]]; then pkgs+=("${test_pkgs[@]}"); fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
