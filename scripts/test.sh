#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Mossvale and runs every test once, side by side:
#   build-asan/  everything built with AddressSanitizer and UBSan; every test
#                suite, the fault and kill -9 tests, the replays of the fuzz
#                corpora and the fuzzing itself (its targets are built apart,
#                with clang and the same sanitizers) run here;
#   build/       the two programs as they ship, for what needs them
#                unsanitized: the package and the end-to-end run.
# Arguments go to both ctest runs (for example -R or -L to pick tests).
# MOSSVALE_TEST_JOBS sets how many tests run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=${MOSSVALE_TEST_JOBS:-$(($(nproc) + 1))}

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOSSVALE_SANITIZE=ON >/dev/null
cmake --build build-asan
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target mossvale mossvale-admin

status=0
(
  # Leaks are looked for in Mossvale's own code only: the suppressions name
  # the system libraries that keep their allocations until the process ends.
  # No core dumps (the sanitizers' default, said here so it stays): a dump
  # could hold a password or a key. __tls_get_addr is not intercepted: this
  # runtime's interceptor takes a thread-local block that happens to start
  # 16 bytes into a page for one with an old glibc header, and the leak
  # check's tracer then dies on the wild range it reads ("The test run" in
  # docs/development.md; tests/leakcheck makes it happen on purpose).
  export ASAN_OPTIONS="detect_leaks=1:disable_coredump=1:intercept_tls_get_addr=0"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'package|e2e' "$@"
) || status=$?
ctest --test-dir build --output-on-failure -j "$jobs" -L 'package|e2e' "$@" || status=$?
exit "$status"
