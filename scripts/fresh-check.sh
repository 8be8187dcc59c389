#!/usr/bin/env bash
# Tries the README's two commands the way a new user would, on a fresh Debian 12.
#
#   1. unpacks a new minimal Debian 12 root (debootstrap --variant=minbase, from the
#      Debian mirror this machine is configured with; the base system is cached as a
#      tarball and every run unpacks a new root from it),
#   2. installs git, make and sudo in it, and nothing else,
#   3. makes an ordinary user with passwordless sudo,
#   4. clones the committed HEAD of this checkout as that user,
#   5. runs the README's test command (`make test`) as that user,
#   6. then, as the check's own harness only, installs Xvfb, xauth and ImageMagick,
#      runs the README's run command (`make run`) under xvfb-run, takes a screenshot
#      once the window is up, stops the program and copies the screenshot out to
#      build/fresh-check/run.png.
# It prints the time of each step.
#
# Usage: scripts/fresh-check.sh            run the check
#        scripts/fresh-check.sh --can-run  only tell whether the check can run here
#
# It needs root (debootstrap, chroot, mounts) and the mirror. Where either is missing
# it says why and exits with status 77, so that CI can run the plain suite instead.
# Any other non-zero status is a failure of the check.
# shellcheck disable=SC2317 # the functions are called later in the block, or from traps
set -euo pipefail

# The whole script is one block, so bash reads all of it before it starts: a checkout
# that changes while the check runs (a pull, an edit) cannot change the running script.
{

readonly cannot_run=77
readonly suite=bookworm
readonly variant=minbase
readonly user_name=tester
readonly cache_dir=/var/cache/tessarine-fresh-check
readonly base_max_age_days=7
readonly test_timeout=40m
readonly window_timeout_seconds=600
readonly keyring=/usr/share/keyrings/debian-archive-keyring.gpg

repository=$(cd "$(dirname "$0")/.." && pwd)
readonly repository
readonly output_dir=$repository/build/fresh-check

say() { printf '[fresh-check] %s\n' "$*"; }

# ---------------------------------------------------------------------------------
# Can the check run here?

# Prints the first Debian mirror that serves $suite, from the deb822 source files
# (URIs: field) or the one-line sources.list format. Only http and https addresses
# are taken.
configured_mirror() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk -v suite="$suite" '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") &&
                    enabled != "no" && uris != "") {
                    split(uris, list, " "); print list[1]; found = 1; exit
                }
                types = ""; suites = ""; uris = ""; enabled = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            {
                key = tolower($1); sub(/:$/, "", key)
                value = $0; sub(/^[^:]*:[ \t]*/, "", value); gsub(/[ \t]+/, " ", value)
                if (key == "types") types = value
                else if (key == "suites") suites = value
                else if (key == "uris") uris = value
                else if (key == "enabled") enabled = tolower(value)
            }
            END { if (!found) flush() }' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk -v suite="$suite" '
            $1 == "deb" {
                i = 2
                if ($i ~ /^\[/) { while ($i !~ /\]$/ && i < NF) i++; i++ }
                if ($(i + 1) == suite) { print $i; exit }
            }' "$file"
    done
}

mirror=
reason=
# Sets $mirror, or sets $reason to why the check cannot run and returns non-zero.
check_can_run() {
    if [ "$(id -u)" -ne 0 ]; then
        reason="needs root (debootstrap, chroot and mounts)"
        return 1
    fi
    local candidate
    candidate=$(configured_mirror | head -n 1)
    candidate=${candidate%/}
    if [ -z "$candidate" ]; then
        reason="no Debian mirror for $suite is configured in /etc/apt"
        return 1
    fi
    if ! [[ $candidate =~ ^https?://[A-Za-z0-9._~:/@%+-]+$ ]]; then
        reason="the configured mirror is not a plain http(s) address: $candidate"
        return 1
    fi
    if [ ! -r "$keyring" ]; then
        reason="the Debian archive keyring $keyring is missing (package debian-archive-keyring)"
        return 1
    fi
    local release=$candidate/dists/$suite/InRelease
    if command -v curl >/dev/null; then
        curl -fsS -m 30 -o /dev/null "$release" 2>/dev/null || {
            reason="the mirror $candidate does not answer"
            return 1
        }
    elif command -v wget >/dev/null; then
        wget -q -T 30 -O /dev/null "$release" || {
            reason="the mirror $candidate does not answer"
            return 1
        }
    else
        reason="neither curl nor wget is installed to reach the mirror"
        return 1
    fi
    mirror=$candidate
}

if ! check_can_run; then
    say "cannot run: $reason"
    exit "$cannot_run"
fi
if [ "${1:-}" = "--can-run" ]; then
    say "can run: root, and the mirror $mirror answers"
    exit 0
fi
readonly mirror
arch=$(dpkg --print-architecture)
readonly arch

# ---------------------------------------------------------------------------------
# Steps and their times

step_names=()
step_seconds=()
current_step=
step_started=

begin_step() {
    current_step=$1
    step_started=$EPOCHREALTIME
    say "== $current_step"
}

end_step() {
    local seconds
    seconds=$(awk -v a="$step_started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
    step_names+=("$current_step")
    step_seconds+=("$seconds")
    say "-- $current_step: ${seconds} s"
    current_step=
}

print_times() {
    local i total=0
    say "step times:"
    for i in "${!step_names[@]}"; do
        printf '  %8s s  %s\n' "${step_seconds[$i]}" "${step_names[$i]}"
        total=$(awk -v a="$total" -v b="${step_seconds[$i]}" 'BEGIN { print a + b }')
    done
    printf '  %8s s  total\n' "$total"
}

# ---------------------------------------------------------------------------------
# The root, its mounts, and cleaning up on every exit

root=
mounted=()

mount_in_root() { # mount_in_root <target under the root> <mount arguments...>
    local target=$root$1
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
    # Mounts made under it must never reach this machine: where /dev is a shared mount
    # (systemd), the tmpfs for the root's /dev/shm would otherwise cover the host's.
    mount --make-rslave "$target"
}

# Processes whose root directory is the new root: all of them were started by this
# script, inside it.
processes_in_root() {
    local link pid
    for link in /proc/[0-9]*/root; do
        pid=${link#/proc/}
        pid=${pid%/root}
        [ "$(readlink "$link" 2>/dev/null)" = "$root" ] && echo "$pid"
    done
    return 0
}

still_mounted_under_root() {
    awk -v root="$root" '$5 == root || index($5, root "/") == 1 { found = 1 } END { exit !found }' \
        /proc/self/mountinfo
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    set +e
    if [ -n "$current_step" ]; then
        say "FAILED in step: $current_step (status $status)"
    fi
    if [ -n "$root" ] && [ -d "$root" ]; then
        local pids
        pids=$(processes_in_root)
        if [ -n "$pids" ]; then
            # shellcheck disable=SC2086
            kill -TERM $pids 2>/dev/null
            sleep 2
            pids=$(processes_in_root)
            # shellcheck disable=SC2086
            [ -z "$pids" ] || kill -KILL $pids 2>/dev/null
            sleep 1
        fi
        local i
        for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
            umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}"
        done
        # Never remove the root while anything is still mounted in it: a bind mount
        # of /dev or of the host's package cache lies on the same file system.
        if still_mounted_under_root; then
            say "something is still mounted under $root; left in place"
        else
            rm -rf --one-file-system "$root"
        fi
    fi
    [ ${#step_names[@]} -eq 0 ] || print_times
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs a command in the background and waits for it: a signal to this script then
# interrupts the wait, and the cleanup stops what runs in the root at once rather than
# after the command has ended on its own.
waiting() {
    "$@" &
    wait "$!"
}

# Runs a command as root inside the root, with a clean environment.
in_root() {
    waiting chroot "$root" /usr/bin/env -i \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

# Runs a shell command line as the ordinary user inside the root, through a login
# shell, as the user would type it. The build's parallelism may be passed on.
as_user() {
    waiting chroot "$root" /usr/sbin/runuser -l "$user_name" \
        -w CMAKE_BUILD_PARALLEL_LEVEL -c "$1"
}

# ---------------------------------------------------------------------------------
# The cached base system

mkdir -p "$cache_dir/archives/partial" "$output_dir"
mirror_key=$(printf '%s' "$mirror" | sha256sum | cut -c 1-16)
readonly base_tarball=$cache_dir/base-$suite-$variant-$arch-$mirror_key.tar.gz

begin_step "base system ($suite $variant $arch from $mirror)"
# One check at a time on this machine: they share the base tarball and the package
# download folder, whose apt lock would refuse a second apt running at the same time.
exec {lock}>"$cache_dir/lock"
if ! flock -n "$lock"; then
    say "waiting for the other fresh-check running on this machine"
    flock "$lock"
fi
if [ -f "$base_tarball" ] && [ -z "$(find "$base_tarball" -mtime +"$base_max_age_days")" ]; then
    say "cached: $base_tarball"
else
    command -v debootstrap >/dev/null || {
        say "installing debootstrap on this machine"
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
    }
    building=$(mktemp -d /var/tmp/tessarine-fresh-base.XXXXXX)
    chmod 755 "$building" # the mode of the root's / travels in the tarball
    root=$building # cleaned up like a root if debootstrap fails
    waiting debootstrap --variant="$variant" --arch="$arch" --keyring="$keyring" \
        "$suite" "$building" "$mirror"
    rm -f "$building/etc/resolv.conf" "$building/etc/hostname"
    rm -rf "$building"/var/cache/apt/archives/*.deb "$building"/var/lib/apt/lists/*
    tar --numeric-owner --xattrs --acls -C "$building" -czf "$base_tarball.new" .
    mv "$base_tarball.new" "$base_tarball"
    rm -rf --one-file-system "$building"
    root=
fi
end_step

begin_step "unpack a new root"
root=$(mktemp -d /var/tmp/tessarine-fresh-root.XXXXXX)
tar --numeric-owner --xattrs --xattrs-include='*' --acls -C "$root" -xzf "$base_tarball"
chmod 755 "$root"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
cp -L /etc/hosts "$root/etc/hosts"
# dpkg's progress bar is noise in a log.
echo 'Dpkg::Use-Pty "0";' >"$root/etc/apt/apt.conf.d/90fresh-check-log"
# No services start inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mount_in_root /proc -t proc proc
mount_in_root /sys -t sysfs sysfs
mount_in_root /dev --bind /dev
mount_in_root /dev/pts --bind /dev/pts
mount_in_root /dev/shm -t tmpfs -o mode=1777,nosuid,nodev tmpfs
# apt checks every archive against the signed index, so the downloads can be shared
# between runs.
mount_in_root /var/cache/apt/archives --bind "$cache_dir/archives"
say "root: $root"
end_step

begin_step "install git, make and sudo"
in_root apt-get update -q
in_root apt-get install -y -q --no-install-recommends git make sudo
end_step

begin_step "create the user $user_name with sudo"
in_root useradd --create-home --shell /bin/bash "$user_name"
printf '%s ALL=(ALL) NOPASSWD: ALL\n' "$user_name" >"$root/etc/sudoers.d/$user_name"
chmod 440 "$root/etc/sudoers.d/$user_name"
end_step

# Git runs in the checkout as the checkout's owner: git as root in someone else's
# checkout would obey that checkout's configuration (hooks, filters) as root.
as_checkout_owner() {
    local uid gid
    uid=$(stat -c %u "$repository")
    gid=$(stat -c %g "$repository")
    if [ "$uid" -eq 0 ]; then
        "$@"
    else
        setpriv --reuid="$uid" --regid="$gid" --clear-groups env HOME=/nonexistent "$@"
    fi
}

begin_step "clone the committed HEAD as $user_name"
head=$(as_checkout_owner git -C "$repository" rev-parse HEAD)
branch=$(as_checkout_owner git -C "$repository" symbolic-ref -q --short HEAD || true)
if [ -n "$(as_checkout_owner git -C "$repository" status --porcelain --untracked-files=no)" ]; then
    say "note: the checkout has uncommitted changes; they are not part of the check"
fi
bundle=/tmp/tessarine.bundle
refs=(HEAD)
[ -z "$branch" ] || refs+=("refs/heads/$branch")
as_checkout_owner git -C "$repository" bundle create - "${refs[@]}" >"$root$bundle"
chmod 644 "$root$bundle"
as_user "git -c advice.detachedHead=false clone -q $bundle tessarine"
cloned=$(as_user "git -C tessarine rev-parse HEAD")
[ "$cloned" = "$head" ] || {
    say "the clone is at $cloned, not $head"
    exit 1
}
say "cloned $head${branch:+ ($branch)}"
end_step

begin_step "make test (as $user_name)"
as_user "cd tessarine && timeout $test_timeout make test"
end_step

# `make run` once before the harness below can bring any package: on Qt's offscreen
# platform it installs what it needs, builds and starts the program, which must keep
# running. What it installed is then known to come from the README's commands.
install -m 755 "$repository/scripts/fresh-check-run.sh" "$root/usr/local/bin/fresh-check-run"
begin_step "make run (as $user_name, without a display)"
as_user "cd tessarine && fresh-check-run offscreen $window_timeout_seconds"
end_step

installed_packages() {
    # shellcheck disable=SC2016 # dpkg-query's own ${...} fields
    in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}
installed_packages >"$root/tmp/fresh-check-before-harness"

# Everything from here on is the check's own harness, not something the README asks of
# a user: a virtual display and a screenshot tool.
begin_step "harness: install xvfb, xauth and imagemagick"
in_root apt-get install -y -q --no-install-recommends xvfb xauth imagemagick
end_step

# xvfb-run -a looks for free display numbers in the root's /tmp, but X servers also
# listen on abstract sockets, which the root shares with this machine: start the
# search past the displays in use here.
free_display() {
    local n=99
    while [ -e "/tmp/.X$n-lock" ] || grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix; do
        n=$((n + 1))
    done
    echo "$n"
}

begin_step "make run (as $user_name, under xvfb-run) and a screenshot"
display=$(free_display)
as_user "cd tessarine && xvfb-run -a -n $display -s '-screen 0 1280x1024x24' \
    fresh-check-run screen $window_timeout_seconds /tmp/fresh-check-run.png /tmp/fresh-check-run.maps"
cp "$root/tmp/fresh-check-run.png" "$output_dir/run.png"
say "screenshot: $output_dir/run.png"
end_step

# The program on the display must not have used anything that only the harness
# installed (a library or a font that Xvfb or ImageMagick happened to bring), or a
# user's first `make run` could miss it.
begin_step "check: make run used nothing that only the harness installed"
installed_packages | comm -13 "$root/tmp/fresh-check-before-harness" - >"$root/tmp/fresh-check-harness-only"
# With /usr merged, a library may be mapped under /usr/lib while its package names
# /lib, or the other way round.
awk '{ print; if (sub(/^\/usr\/lib\//, "/lib/")) print; else if (sub(/^\/lib\//, "/usr/lib/")) print }' \
    "$root/tmp/fresh-check-run.maps" >"$root/tmp/fresh-check-run.paths"
used=$(in_root xargs -a /tmp/fresh-check-run.paths dpkg-query -S 2>/dev/null |
    awk -F': ' '$2 ~ /^\// && $1 !~ /^diversion by / { n = split($1, list, ", "); for (i = 1; i <= n; i++) { sub(/:.*/, "", list[i]); print list[i] } }' |
    sort -u || true)
say "make run used files of $(grep -c . <<<"$used") packages: $(tr '\n' ' ' <<<"$used")"
harness_used=$(comm -12 <(echo "$used") "$root/tmp/fresh-check-harness-only")
if [ -n "$harness_used" ]; then
    say "make run used packages that only the harness installed: $(tr '\n' ' ' <<<"$harness_used")"
    exit 1
fi
end_step

begin_step "harness: drop stale archives from the download cache"
in_root apt-get autoclean -q >/dev/null
end_step

say "PASSED: make test and make run on a fresh $suite root, at $head"
exit 0
}
