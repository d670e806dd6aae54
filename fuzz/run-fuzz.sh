#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang into BUILD-FOLDER, runs every crash kept
# in regressions/ once, then fuzzes each target for SECONDS from its seed
# corpus. New crashes land in BUILD-FOLDER as crash-<target>-*: keep each one
# in regressions/<target>/ once it is fixed. A SECONDS of 0 only builds;
# TARGETS fuzzes only those, built before (ctest builds once, then runs one
# test per target side by side with the other tests).
#
#   run-fuzz.sh BUILD-FOLDER [SECONDS [TARGETS...]]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:?usage: run-fuzz.sh BUILD-FOLDER [SECONDS [TARGETS...]]}"
seconds="${2:-30}"
shift $(($# < 2 ? $# : 2))
targets=("$@")
build=1
if [ ${#targets[@]} -gt 0 ]; then
  build=0
else
  targets=(querytext datetext keyenvelope entryseal draftfile lifeograph almanahtext)
fi

if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: scripts/install-deps.sh installs it" >&2
  exit 1
fi
if [ "$build" = 1 ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$here" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  cmake --build "$out" -j2
fi
[ "$seconds" -gt 0 ] || exit 0

# Sealed entries are a few blocks of 256 bytes; the other inputs are short.
max_len_of() {
  case "$1" in
    entryseal | draftfile) echo 1200 ;;
    lifeograph) echo 4096 ;;
    almanahtext) echo 1024 ;;
    *) echo 256 ;;
  esac
}

for target in "${targets[@]}"; do
  fuzzer="$out/fuzz_$target"
  shopt -s nullglob
  kept=("$here/regressions/$target"/*)
  shopt -u nullglob
  if [ ${#kept[@]} -gt 0 ]; then
    echo "== $target: ${#kept[@]} kept crashes replayed"
    "$fuzzer" "${kept[@]}" >"$out/replay-$target.log" 2>&1 || { tail -n 60 "$out/replay-$target.log" >&2; exit 1; }
  fi
  echo "== $target: fuzzing for $seconds s"
  mkdir -p "$out/corpus-$target"
  log="$out/fuzz-$target.log"
  status=0
  "$fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len="$(max_len_of "$target")" \
    -print_final_stats=1 -artifact_prefix="$out/crash-$target-" \
    "$out/corpus-$target" "$here/corpus/$target" >"$log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|#[0-9]+ +DONE|INFO: seed corpus)' "$log" || true
  echo "corpus: $(ls "$here/corpus/$target" | wc -l) seeds, $(ls "$out/corpus-$target" | wc -l) found"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log" >&2
    exit "$status"
  fi
done
