#!/usr/bin/env bash
# Builds everything, starts orvia-gateway on loopback and opens Orvia Studio against it (profile "local").
# Without a display it keeps the gateway running and prints the address of the browser build instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh release
bin=build/release
gateway=$(find "$bin" -type f -name orvia-gateway -perm -u+x | head -n 1)
studio=$bin/src/orvia-studio

"$gateway" --browser-dir dist-browser --cdn-dir dist-cdn &
gateway_pid=$!
trap 'kill "$gateway_pid" 2>/dev/null || true; wait "$gateway_pid" 2>/dev/null || true' EXIT INT TERM

for _ in $(seq 1 50); do
  curl -fsS -o /dev/null http://127.0.0.1:47800/api/network && break
  sleep 0.1
done

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$studio"
else
  echo "No display: Orvia Studio's browser build is at http://127.0.0.1:47801/ (gateway on http://127.0.0.1:47800)."
  echo "Press Ctrl+C to stop."
  wait "$gateway_pid"
fi
