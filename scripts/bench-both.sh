#!/usr/bin/env bash
# Runs every benchmark program of the dev build and the same program of the release build,
# one after the other, and prints the medians side by side, so that a build that has become
# slower than the other shows at once. `make bench` builds both and calls this.
#
#   scripts/bench-both.sh [benchmark filter]
#
# BENCH_REPETITIONS (default 5, at least 2) sets how many runs each median is taken over.
set -euo pipefail
cd "$(dirname "$0")/.."

filter="${1:-.}"
repetitions="${BENCH_REPETITIONS:-5}"
# A single run reports no median.
[ "$repetitions" -ge 2 ] || repetitions=2
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# name<TAB>time<TAB>unit for every median of one program.
medians() {
    "$1" --benchmark_filter="$filter" --benchmark_repetitions="$repetitions" \
        --benchmark_report_aggregates_only=true --benchmark_color=false 2>/dev/null |
        awk '$1 ~ /_median$/ { sub(/_median$/, "", $1); printf "%s\t%s\t%s\n", $1, $2, $3 }'
}

status=0
for dev in build/dev/bench/bench_*; do
    [ -f "$dev" ] && [ -x "$dev" ] || continue
    program=$(basename "$dev")
    release="build/release/bench/$program"
    if [ ! -x "$release" ]; then
        echo "$program: no release build at $release" >&2
        status=1
        continue
    fi
    devTimes=$(medians "$dev")
    releaseTimes=$(medians "$release")
    echo "$program (medians of $repetitions runs)"
    printf '  %-32s %14s %14s %9s\n' benchmark dev release release/dev
    # Joined by name, in the order the dev program ran them.
    awk -F '\t' '
        NF < 3 { next }
        NR == FNR { time[$1] = $2; unit[$1] = $3; next }
        {
            name = $1
            shown = (name in time) ? sprintf("%.4g %s", time[name], unit[name]) : "-"
            ratio = (name in time && $2 > 0 && unit[name] == $3) ? sprintf("%.2f", time[name] / $2) : "-"
            printf "  %-32s %14s %14s %9s\n", name, sprintf("%.4g %s", $2, $3), shown, ratio
        }' <(printf '%s\n' "$releaseTimes") <(printf '%s\n' "$devTimes")
    echo
done
exit $status
