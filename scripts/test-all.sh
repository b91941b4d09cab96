#!/usr/bin/env bash
# Runs every test: native unit and contract tests (sanitized build, ctest), the front end's type check and
# unit tests (vitest), then the end-to-end tests in Debian's Chromium and in the real desktop window.
# Installs what it needs first; services the tests use are started and stopped by the tests themselves.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh test
bash scripts/build.sh release

echo "== native tests (ASan + UBSan)"
ctest --test-dir build/test --output-on-failure --timeout 600

echo "== front-end type check and unit tests"
npm run typecheck
npm run test:unit

echo "== browser end-to-end (Chromium)"
ORVIA_BUILD_DIR=build/release node --test tests/e2e/browser/

echo "== desktop end-to-end (WebKitGTK under Xvfb)"
ORVIA_STUDIO_BINARY=build/release/src/orvia-studio node --test --test-concurrency=1 tests/e2e/desktop/
