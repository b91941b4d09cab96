#!/usr/bin/env bash
# Installs what the build needs and builds the studio: `npm ci`, then the native build (which runs the
# front-end build itself and embeds its output). Usage: scripts/build.sh <release|test>
#   release  optimised binaries in build/release (what `run` starts and the end-to-end tests drive)
#   test     AddressSanitizer + UndefinedBehaviorSanitizer build with the native tests in build/test
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
bash scripts/install-system-packages.sh

# npm ci is slow-ish and wipes node_modules; only run it when the lock changed since the last install.
lock_sum=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f node_modules/.orvia-lock-sum ] || [ "$(cat node_modules/.orvia-lock-sum)" != "$lock_sum" ]; then
  npm ci --no-audit --no-fund
  echo "$lock_sum" > node_modules/.orvia-lock-sum
fi

case "$kind" in
  release) cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIA_TESTS=OFF ;;
  test) cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVIA_SANITIZE=ON -DORVIA_BENCH=OFF ;;
  *) echo "usage: scripts/build.sh <release|test>" >&2; exit 2 ;;
esac
cmake --build "build/$kind" -j "$(nproc)"
