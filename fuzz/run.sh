#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for the given number of seconds each, starting from
# its seed corpus in fuzz/corpus and the inputs kept in fuzz/regressions. New inputs that
# reach new code collect in build/fuzz/corpus, outside the repository. A crash, a leak,
# an input that runs longer than the timeout or a memory peak above the limit stops the
# run and fails it; the input is left in build/fuzz/crashes to be kept in
# fuzz/regressions/<target>/ once mended.
#   usage: fuzz/run.sh SECONDS_PER_TARGET
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?seconds per target}
build=build/fuzz
# Generous for one picture, far below what a hang would take.
timeout_seconds=25
rss_limit_mb=2048

export QT_QPA_PLATFORM=offscreen
# The targets' scratch files live in the build, away from whatever else tidies /tmp.
export TMPDIR=$PWD/$build/tmp
mkdir -p "$TMPDIR"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0

status=0
for target in picture fit settings palettes project; do
    program=$build/fuzz/fuzz_$target
    corpus=$build/corpus/$target
    crashes=$build/crashes/$target
    mkdir -p "$corpus" "$crashes"
    seeds=(fuzz/corpus/$target)
    [ -d fuzz/regressions/$target ] && seeds+=(fuzz/regressions/$target)
    echo "== fuzz_$target: $seconds s"
    if ! "$program" -max_total_time="$seconds" -timeout="$timeout_seconds" \
        -rss_limit_mb="$rss_limit_mb" -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$corpus" "${seeds[@]}"; then
        echo "fuzz_$target failed; the input is in $crashes" >&2
        status=1
    fi
done
exit $status
