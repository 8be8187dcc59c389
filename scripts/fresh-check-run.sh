#!/usr/bin/env bash
# Part of scripts/fresh-check.sh, run inside the fresh root as the ordinary user, in the
# clone: starts the README's run command (`make run`), waits until the program is up,
# and stops it again.
#
# Usage: fresh-check-run offscreen <seconds>
#            with Qt's offscreen platform: the program must start and keep running;
#        fresh-check-run screen <seconds> <shot.png> <maps.txt>
#            under a display (xvfb-run): waits until a window is on the screen and the
#            screen holds still, saves a screenshot and the list of files the program
#            has mapped (its libraries, plug-ins and fonts).
# <seconds> bounds the wait for the program.
set -euo pipefail

mode=$1
timeout_seconds=$2
readonly program_name=tessarine
readonly settle_seconds=2

[ "$mode" != offscreen ] || export QT_QPA_PLATFORM=offscreen
set -m # `make run` and what it starts form a process group of their own
make run &
group=$!
set +m

stop() {
    kill -TERM -- "-$group" 2>/dev/null || true
    wait "$group" 2>/dev/null || true
}
trap stop EXIT

# The program's process in that group, once make has started it.
program_pid() {
    local stat line pid comm fields
    for stat in /proc/[0-9]*/stat; do
        { read -r line <"$stat"; } 2>/dev/null || continue
        pid=${stat#/proc/}
        pid=${pid%/stat}
        comm=${line#*(}
        comm=${comm%)*}
        read -r -a fields <<<"${line##*) }" # state, parent, process group, ...
        if [ "$comm" = "$program_name" ] && [ "${fields[2]}" = "$group" ]; then
            echo "$pid"
            return
        fi
    done
}

fail() {
    echo "fresh-check-run: $*" >&2
    exit 1
}

still_running() {
    kill -0 "$group" 2>/dev/null || {
        local status=0
        wait "$group" || status=$?
        fail "make run ended (status $status) $1"
    }
}

started=$SECONDS
waited_too_long() { [ $((SECONDS - started)) -ge "$timeout_seconds" ]; }

pid=
while [ -z "$pid" ]; do
    still_running "before the program started"
    waited_too_long && fail "the program did not start within $timeout_seconds s"
    sleep 0.2
    pid=$(program_pid)
done
echo "fresh-check-run: $program_name started after $((SECONDS - started)) s (process $pid)"

if [ "$mode" = offscreen ]; then
    sleep "$settle_seconds"
    still_running "while it should keep running"
    echo "fresh-check-run: still running after another $settle_seconds s"
    exit 0
fi

shot=$3
maps=$4
blank() { [ "$(identify -format '%[max]' "$1")" = 0 ]; }
signature() { identify -format '%#' "$1"; }
previous=
while :; do
    still_running "before its window was seen"
    waited_too_long && fail "no window within $timeout_seconds s"
    import -window root "$shot.poll.png"
    if ! blank "$shot.poll.png"; then
        current=$(signature "$shot.poll.png")
        [ "$current" != "$previous" ] || break
        previous=$current
    fi
    sleep 0.5
done
mv "$shot.poll.png" "$shot"
awk '$6 ~ /^\// { print $6 }' "/proc/$pid/maps" | sort -u >"$maps"
still_running "right after the screenshot"
echo "fresh-check-run: window up and still after $((SECONDS - started)) s"
