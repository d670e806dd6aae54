#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Mossvale and runs every test; then builds it again into build-asan/
# with AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests
# there too. The sanitized run leaves out the package (the package is made
# from build/, and a sanitized program is no program to ship) and the
# fuzzing (its targets are built apart with the sanitizers already); the
# replays of the fuzz corpora do run. MOSSVALE_SKIP_ASAN=1 runs build/ only.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
status=0
ctest --test-dir build --output-on-failure "$@" || status=$?
if [ "${MOSSVALE_SKIP_ASAN:-0}" != 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOSSVALE_SANITIZE=ON >/dev/null
  cmake --build build-asan
  # Leaks are looked for in Mossvale's own code only: the suppressions name
  # the system libraries that keep their allocations until the process ends.
  # No core dumps (the sanitizers' default, said here so it stays): a dump
  # could hold a password or a key.
  export ASAN_OPTIONS="detect_leaks=1:disable_coredump=1"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --test-dir build-asan --output-on-failure -LE package -E '^fuzz$' "$@" || status=$?
fi
exit "$status"
