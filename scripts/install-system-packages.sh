#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the studio need.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver libgl1-mesa-dri
  libbrotli-dev brotli libcurl4-openssl-dev libsodium-dev libspdlog-dev
  nlohmann-json3-dev libboost1.81-dev libcpp-httplib-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libicu-dev libssl-dev
  xvfb xauth xdotool chromium minisign curl ca-certificates
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# The machine image ships Node.js 20 with npm 11; only a machine without node gets Debian's.
command -v node >/dev/null 2>&1 || missing+=(nodejs npm)

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
