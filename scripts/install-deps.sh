#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need. Idempotent.
set -euo pipefail

PACKAGES=(
  build-essential g++-12 cmake pkg-config clang-format
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  rapidjson-dev libsqlite3-dev sqlite3
  openjdk-17-jdk-headless
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3 python3-pil python3-numpy fonts-dejavu-core fonts-liberation2 fonts-bebas-neue fonts-lobster lame
  clang-16 libclang-rt-16-dev libfuzzer-16-dev
  libcpp-httplib-dev libboost-dev libsodium-dev libssl-dev libpq-dev postgresql zlib1g-dev libdeflate-dev
  xdg-utils
  chromium python3-websocket
  # the packages test: dpkg-shlibdeps, readelf, groff (systemd-analyze is used when present)
  dpkg-dev binutils groff-base
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
