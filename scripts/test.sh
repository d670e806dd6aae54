#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Mossvale and runs every test once, side by side:
#   build-asan/  everything built with AddressSanitizer and UBSan; every test
#                suite, the fault and kill -9 tests, the replays of the fuzz
#                corpora and the fuzzing itself (its targets are built apart,
#                with clang and the same sanitizers) run here;
#   build/       the two programs as they ship, for what needs them
#                unsanitized: the package, the end-to-end run and the two
#                machines kept by a real Syncthing pair.
# Arguments go to both ctest runs (for example -R or -L to pick tests); only
# what the picked tests need is built (see build_for_tests).
# MOSSVALE_TEST_JOBS sets how many tests run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=${MOSSVALE_TEST_JOBS:-$(($(nproc) + 1))}

# The tests the arguments pick in a configured build folder, one name a line.
picked_tests() { # folder, ctest arguments...
  local folder=$1
  shift
  ctest --test-dir "$folder" -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p'
}

# Builds what the picked tests need: with -R (or labels) that pick only tests
# that are targets of their own, those targets and what they depend on;
# otherwise everything.
build_for_tests() { # folder, ctest arguments...
  local folder=$1 name targets=()
  shift
  if [ $# -gt 0 ]; then
    while IFS= read -r name; do
      if ninja -C "$folder" -t query "$name" >/dev/null 2>&1; then
        targets+=("$name")
      else
        targets=()
        break
      fi
    done < <(picked_tests "$folder" "$@")
  fi
  cmake --build "$folder" ${targets[@]:+--target "${targets[@]}"}
}

# A warning is an error here (and so in CI); the builds have them on anyway.
cmake --preset sanitized -DMOSSVALE_WERROR=ON >/dev/null
build_for_tests build-asan -LE 'package|e2e|sync' "$@"
cmake --preset plain -DMOSSVALE_WERROR=ON >/dev/null
# The package, the end-to-end run and the sync pair need the two programs as they ship;
# nothing is built there when the arguments pick neither.
shipped_tests=$(picked_tests build -L 'package|e2e|sync' "$@")
[ -z "$shipped_tests" ] || cmake --build build --target mossvale mossvale-admin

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
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'package|e2e|sync' "$@"
) || status=$?
[ -z "$shipped_tests" ] || ctest --test-dir build --output-on-failure -j "$jobs" -L 'package|e2e|sync' "$@" || status=$?
exit "$status"
