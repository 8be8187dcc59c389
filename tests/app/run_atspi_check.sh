#!/usr/bin/env bash
# Starts Tessarine on an X server and an accessibility bus of its own and runs
# atspi_check.py against it. Exits 77 (skipped) when a tool it needs is missing.
set -u
program=$1
here=$(dirname "$0")
bus_launcher=/usr/libexec/at-spi-bus-launcher
for tool in xvfb-run dbus-run-session /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
[ -x "$bus_launcher" ] || { echo "SKIPPED: at-spi2-core is not installed"; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    { echo "SKIPPED: python3-gi and gir1.2-atspi-2.0 are not installed"; exit 77; }

export TESSARINE_PROGRAM=$program TESSARINE_CHECK=$here/atspi_check.py BUS_LAUNCHER=$bus_launcher
xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session -- bash -c '
    "$BUS_LAUNCHER" --launch-immediately &
    bus=$!
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$TESSARINE_PROGRAM" &
    program=$!
    /usr/bin/python3 -W ignore "$TESSARINE_CHECK"
    status=$?
    kill "$program" "$bus" 2>/dev/null
    wait "$program" 2>/dev/null
    exit $status' 2>&1 | grep -v -e "Failed to set fd limit" -e "XDG_RUNTIME_DIR"
exit "${PIPESTATUS[0]}"
