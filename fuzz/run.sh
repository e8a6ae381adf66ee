#!/usr/bin/env bash
# Runs fuzz targets of a fuzz build for a while each and says, per target, how
# many inputs ran and what was found.
#   run.sh <fuzz build folder> <seconds> [target...]   (no target: all of them)
# FUZZ_WORKERS=N runs N processes a target (libFuzzer's fork mode), the inputs counted together.
# FUZZ_RUNS=N ends a target once N inputs have run, <seconds> still bounding it.
# FUZZ_SMOKE=1 starts each from the seeds alone, in <build>/fuzz/smoke.
# New inputs go to <build>/fuzz/work/<target>/corpus, findings and the log beside
# them; the seed corpus in the repository is only read. Exits 1 on any finding.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
seconds="$2"
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$here"/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

# Stack traces with names.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && command -v llvm-symbolizer >/dev/null; then
  export ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer)"
fi

# The store target writes and syncs a small file for every input: on a memory
# file system a sync costs nothing. Allocation stacks two frames deep keep the
# sanitizer's bookkeeping of the game's many small allocations cheap.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS="malloc_context_size=2:${ASAN_OPTIONS:-}"

status=0
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  work="$build/fuzz/work/$t"
  # A smoke starts from the seeds alone, so it stays quick however long the last runs were.
  if [ "${FUZZ_SMOKE:-0}" = 1 ]; then
    work="$build/fuzz/smoke/$t"
    rm -rf "$work/corpus"
  fi
  mkdir -p "$work/corpus" "$work/findings"
  rm -f "$work/findings"/*
  if [ ! -x "$bin" ]; then
    echo "$t: not built ($bin)"
    status=1
    continue
  fi
  # The targets that start the game print its messages for every input: kept out of the log.
  quiet=()
  case "$t" in fuzz_store | fuzz_automation) quiet=(-close_fd_mask=2) ;; esac
  # The driver's inputs reach most of the game: the entropic schedule's bookkeeping
  # of that much coverage costs more than an input itself.
  schedule=()
  [ "$t" = fuzz_automation ] && schedule=(-entropic=0)
  workers=${FUZZ_WORKERS:-1}
  fork=()
  [ "$workers" -gt 1 ] && fork=(-fork="$workers")
  runs_limit=()
  [ -n "${FUZZ_RUNS:-}" ] && runs_limit=(-runs="$FUZZ_RUNS")
  started=$(date +%s)
  # The seeds join the work corpus, which is all the fuzzer is given: it writes
  # what it finds into the first folder it is given, and the repository's stays as it is.
  cp -n "$here/corpus/$t"/* "$work/corpus/" 2>/dev/null
  "$bin" "$work/corpus" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 \
    -print_final_stats=1 -artifact_prefix="$work/findings/" "${fork[@]}" "${runs_limit[@]}" "${schedule[@]}" "${quiet[@]}" >"$work/log" 2>&1
  rc=$?
  took=$(( $(date +%s) - started ))
  if [ "$workers" -gt 1 ]; then
    # The parent's status lines count every worker's inputs: "#<inputs>: cov: ...".
    runs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$work/log" | tail -1)
  else
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  fi
  findings=$(ls "$work/findings" 2>/dev/null)
  if [ $rc -eq 0 ] && [ -z "$findings" ]; then
    echo "$t: ${runs:-?} inputs in ${took} s, no finding"
  else
    status=1
    echo "$t: ${runs:-?} inputs in ${took} s, FINDING (exit $rc): ${findings:-see the log}; log: $work/log"
    grep -m3 -E "ERROR: |runtime error|fuzz_[a-z]+: " "$work/log" | sed 's/^/    /'
    # The targets' own complaints go to stderr, which the quiet ones closed: once more, openly.
    for f in $findings; do
      "$bin" -artifact_prefix="$work/again-" "$work/findings/$f" 2>&1 | grep -m2 -E "^fuzz_[a-z0-9]+: |SUMMARY" | sed "s/^/    $f: /"
    done
    rm -f "$work"/again-*
  fi
done
exit $status
