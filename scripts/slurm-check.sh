#!/usr/bin/env bash
# Runs tessarine-chart as a Slurm job array on a one-node cluster of its own and compares
# the result with one plain run:
#
#   1. installs slurmctld, slurmd, the Slurm client and munge from Debian where missing,
#   2. starts munged with a key and a socket of its own and slurmctld and slurmd with a
#      slurm.conf of their own on free ports, all under build/slurm-check,
#   3. makes 200 small pictures and runs a four-task job array over their list into one
#      folder (`--shard $SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT`),
#   4. compares the tasks' JSON lines with those of one plain run, and the SHA-256 of every
#      file in the two output folders,
#   5. ends the daemons it started, by their process ids.
#
# Usage: scripts/slurm-check.sh            run the check
#        scripts/slurm-check.sh --can-run  only tell whether the check can run here
#
# It needs root (the daemons run as root, the packages are installed) and, where the
# packages are missing, the Debian mirror; where either is missing it says why and exits
# with status 77. Any other non-zero status is a failure of the check.
set -euo pipefail

readonly cannot_run=77
readonly tasks=4
readonly pictures=200
repository=$(cd "$(dirname "$0")/.." && pwd)
readonly repository
readonly work=$repository/build/slurm-check
readonly program=$repository/build/dev/cli/tessarine-chart
readonly packages=(slurmctld slurmd slurm-client munge)

say() { printf '[slurm-check] %s\n' "$*"; }

# Why the check cannot run here, or nothing.
why_not() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "it needs root, to install Slurm and munge and to run their daemons"
        return
    fi
    local missing=()
    for package in "${packages[@]}"; do
        dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
    done
    if [ "${#missing[@]}" -gt 0 ] &&
        ! apt-cache policy "${missing[@]}" 2>/dev/null | grep -q 'Candidate: [0-9]'; then
        echo "${missing[*]} cannot be installed: no Debian mirror offers them"
    fi
}

reason=$(why_not)
if [ "${1:-}" = "--can-run" ]; then
    if [ -n "$reason" ]; then
        echo "slurm-check cannot run: $reason"
        exit "$cannot_run"
    fi
    echo "slurm-check can run"
    exit 0
fi
if [ -n "$reason" ]; then
    say "cannot run: $reason"
    exit "$cannot_run"
fi

missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
    say "installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi

say "building tessarine-chart"
(cd "$repository" && cmake --preset dev >/dev/null && cmake --build --preset dev --target tessarine-chart >/dev/null)

rm -rf "$work"
mkdir -p "$work"/{munge,state,spool,log,run,pictures,plain,array}

# The daemons end with the check, whatever ends it, each by the id it wrote.
stop_daemons() {
    local pids=()
    for pidfile in "$work/run/slurmd.pid" "$work/run/slurmctld.pid" "$work/munge/munged.pid"; do
        if [ -s "$pidfile" ]; then
            pids+=("$(cat "$pidfile")")
        fi
    done
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    # Each daemon ends in its own time; the check ends after the last of them.
    for pid in "${pids[@]}"; do
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    done
}
trap stop_daemons EXIT

say "starting munged"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge/munge.key"
chmod 700 "$work/munge"
munged --force --key-file="$work/munge/munge.key" --socket="$work/munge/munge.socket" \
    --pid-file="$work/munge/munged.pid" --log-file="$work/munge/munged.log" \
    --seed-file="$work/munge/munged.seed"

# Two ports that nothing listens on now.
read -r controller_port node_port < <(python3 -c '
import socket
held = [socket.socket() for _ in range(2)]
for s in held: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))')
host=$(hostname -s)
cpus=$(nproc)
cat >"$work/slurm.conf" <<CONF
ClusterName=tessarine-check
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
AuthType=auth/munge
AuthInfo=socket=$work/munge/munge.socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/run/slurmctld.pid
SlurmdPidFile=$work/run/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=check Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf

say "starting slurmctld and slurmd on ports $controller_port and $node_port"
slurmctld -f "$SLURM_CONF"
slurmd -f "$SLURM_CONF" -N "$host"
for _ in $(seq 1 60); do
    if sinfo -h -N -o '%T' 2>/dev/null | grep -qx 'idle'; then
        break
    fi
    sleep 1
done
sinfo -h -N -o '%N %T %c'
sinfo -h -N -o '%T' | grep -qx 'idle' || {
    say "the node did not come up"
    tail -n 20 "$work/log/slurmctld.log" "$work/log/slurmd.log"
    exit 1
}

say "making $pictures pictures"
python3 - "$work/pictures" "$pictures" <<'PY'
import os, struct, sys, zlib
folder, count = sys.argv[1], int(sys.argv[2])
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
for n in range(count):
    rows = b"".join(b"\0" + bytes(((x * 37 + n * 11) % 256, (y * 23 + n * 5) % 256, (x * y + n) % 256)
                                  [c] for x in range(24) for c in range(3)) for y in range(20))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 24, 20, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    # Twenty folders, each with a picture named icon.png, as collections have them.
    os.makedirs(f"{folder}/d{n // 10}", exist_ok=True)
    with open(f"{folder}/d{n // 10}/" + ("icon.png" if n % 10 == 0 else f"p{n}.png"), "wb") as f:
        f.write(png)
PY
find "$work/pictures" -name '*.png' | sort >"$work/list.txt"

options=(--quiet --seed 7 --method speckle --files-from "$work/list.txt" --out out --save-project out)

say "one plain run"
(cd "$work/plain" && "$program" "${options[@]}" >all.jsonl)

say "a job array of $tasks tasks"
cat >"$work/array/task.sh" <<TASK
#!/bin/sh
exec "$program" ${options[*]} --shard "\$SLURM_ARRAY_TASK_ID/\$SLURM_ARRAY_TASK_COUNT" \
    > "part-\$SLURM_ARRAY_TASK_ID.jsonl"
TASK
chmod +x "$work/array/task.sh"
# With --wait, sbatch ends with the highest exit status of the tasks.
sbatch --wait --array=0-$((tasks - 1)) --chdir="$work/array" --output="$work/log/task-%a.out" \
    --cpus-per-task=1 "$work/array/task.sh"
queued=$(squeue -h 2>/dev/null | wc -l)
[ "$queued" -eq 0 ] || { say "jobs are left in the queue"; exit 1; }

say "comparing"
status=0
lines_plain=$(wc -l <"$work/plain/all.jsonl")
cat "$work"/array/part-*.jsonl | sort >"$work/array.sorted"
sort "$work/plain/all.jsonl" >"$work/plain.sorted"
if cmp -s "$work/array.sorted" "$work/plain.sorted"; then
    say "JSON: the $tasks tasks wrote the same $lines_plain lines as the plain run"
else
    say "JSON: the tasks' lines differ from the plain run's"
    status=1
fi
(cd "$work/plain/out" && find . -type f | sort | xargs sha256sum) >"$work/plain.sha256"
(cd "$work/array/out" && find . -type f | sort | xargs sha256sum) >"$work/array.sha256"
if cmp -s "$work/plain.sha256" "$work/array.sha256"; then
    say "files: the same $(wc -l <"$work/plain.sha256") files, byte for byte"
else
    say "files: the output folders differ"
    diff "$work/plain.sha256" "$work/array.sha256" | head -n 10
    status=1
fi
for k in $(seq 0 $((tasks - 1))); do
    say "task $k: $(wc -l <"$work/array/part-$k.jsonl") pictures"
done
exit "$status"
