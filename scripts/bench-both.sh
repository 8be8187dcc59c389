#!/usr/bin/env bash
# Runs every benchmark program of the dev build and the same program of the release build
# and prints the medians side by side, so that a build that has become slower than the
# other shows at once. `make bench` builds both and calls this.
#
#   scripts/bench-both.sh [benchmark filter]
#
# The two programs take turns, BENCH_ROUNDS times (default 3) with BENCH_REPETITIONS runs
# each time (default 3), and each median is taken over all the runs of one build: a load
# that comes and goes on the machine then falls on both builds alike.
set -euo pipefail
cd "$(dirname "$0")/.."

filter="${1:-.}"
rounds="${BENCH_ROUNDS:-3}"
repetitions="${BENCH_REPETITIONS:-3}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# name<TAB>time<TAB>unit for every single run of one program.
runs() {
    "$1" --benchmark_filter="$filter" --benchmark_repetitions="$repetitions" \
        --benchmark_color=false 2>/dev/null |
        awk '$3 ~ /^(ns|us|ms|s)$/ && $1 !~ /_(mean|median|stddev|cv)$/ {
                 printf "%s\t%s\t%s\n", $1, $2, $3 }'
}

# The median time and unit of every benchmark in a file of runs, in the order first seen.
medians() {
    awk -F '\t' '
        !($1 in count) { order[++names] = $1 }
        { count[$1]++; time[$1, count[$1]] = $2; unit[$1] = $3 }
        END {
            for (i = 1; i <= names; i++) {
                name = order[i]
                n = count[name]
                for (j = 1; j <= n; j++) sorted[j] = time[name, j] + 0
                for (j = 2; j <= n; j++) {
                    value = sorted[j]
                    for (k = j - 1; k >= 1 && sorted[k] > value; k--) sorted[k + 1] = sorted[k]
                    sorted[k + 1] = value
                }
                median = n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
                printf "%s\t%s\t%s\n", name, median, unit[name]
            }
        }' "$1"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
    : >"$work/dev"
    : >"$work/release"
    for _ in $(seq "$rounds"); do
        runs "$dev" >>"$work/dev"
        runs "$release" >>"$work/release"
    done
    medians "$work/dev" >"$work/dev.medians"
    medians "$work/release" >"$work/release.medians"
    echo "$program (medians of $((rounds * repetitions)) runs, the builds taking turns)"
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
        }' "$work/release.medians" "$work/dev.medians"
    echo
done
exit $status
