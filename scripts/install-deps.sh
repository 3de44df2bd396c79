#!/usr/bin/env bash
# Installs, as root, every Debian package the build and the tests need.
# Idempotent: installs only what is missing, and updates the package lists only then.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache clang lld git
  qtbase5-dev qttools5-dev qttools5-dev-tools libqt5charts5-dev
  libkf5archive-dev qtkeychain-qt5-dev libqt5svg5
  libboost-dev libboost-thread-dev libboost-system-dev libboost-chrono-dev
  libboost-date-time-dev libboost-program-options-dev
  zlib1g-dev liblzma-dev
  libgrpc++-dev libprotobuf-dev protobuf-compiler protobuf-compiler-grpc
  libomniorb4-dev libomnithread4-dev omniidl
  libgtest-dev libgmock-dev libbenchmark-dev libmodbus-dev
  libyaml-cpp-dev nlohmann-json3-dev
  libzip-dev libcpp-httplib-dev liblua5.4-dev libssl-dev
  xvfb xauth fonts-dejavu-core python3 iproute2 util-linux
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}" >&2
  echo "install-deps: run as root to install them" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
