#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds Tallyvane, makes a demo master
# file on the first run and starts the program.  Without a display it runs on
# a virtual screen that a VNC viewer on this machine can show.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

headless=1
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    headless=0
fi
if [ "$headless" -eq 1 ]; then
    # The virtual screen gets a window manager (title bars, maximised main
    # window) and is shown through a VNC server bound to loopback.
    TALLYVANE_PACKAGES+=(openbox x11vnc)
fi
ensure_packages

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target tallyvane tallyvane-admin template

# First run: a demo master file in the user's data folder.
data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/Tallyvane"
demo="$data_dir/Demo.mdb"
if [ ! -e "$demo" ]; then
    mkdir -p "$data_dir"
    "$BUILD_DIR/tallyvane-admin" new-master --demo "$demo"
fi

# Point the location setting at the demo file, but only when no location is
# set yet: [Startup] Locn in the per-user settings file.
config_dir="${XDG_CONFIG_HOME:-$HOME/.config}"
config="$config_dir/Workbrim.conf"
current_location() {
    [ -f "$config" ] || return 0
    awk '
        /^\[/ { in_startup = ($0 == "[Startup]"); next }
        in_startup && /^Locn[ \t]*=/ { sub(/^Locn[ \t]*=[ \t]*/, ""); if ($0 != "\"\"") print; exit }
    ' "$config"
}
if [ -z "$(current_location)" ]; then
    # Quoted, with backslashes and quotes escaped, as the settings store reads it.
    value=${demo//\\/\\\\}
    value=${value//\"/\\\"}
    line="Locn=\"$value\""
    mkdir -p "$config_dir"
    (
        umask 077
        touch "$config"
        tmp=$(mktemp "$config.XXXXXX")
        LOCN_LINE="$line" awk '
            BEGIN { line = ENVIRON["LOCN_LINE"] }
            /^\[/ {
                if (in_startup && !done) { print line; done = 1 }
                in_startup = ($0 == "[Startup]")
                print
                next
            }
            in_startup && /^Locn[ \t]*=/ { if (!done) { print line; done = 1 } next }
            { print }
            END {
                if (in_startup && !done) { print line; done = 1 }
                if (!done) { if (NR > 0) print ""; print "[Startup]"; print line }
            }
        ' "$config" >"$tmp"
        chmod 600 "$tmp"
        mv "$tmp" "$config"
    )
    echo "Location setting: $demo"
fi

# Started in the data folder, so that File > Open begins beside the demo file.
program="$(cd "$BUILD_DIR" && pwd)/tallyvane"
cd "$data_dir"

# A private scratch folder for this run: the X authority file, logs, the VNC
# password file, and the runtime folder the toolkit wants when the session
# has none (it would otherwise warn and fall back to a shared folder in /tmp).
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
vnc_pid=""
cleanup() {
    [ -n "$vnc_pid" ] && kill "$vnc_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime"
fi

if [ "$headless" -eq 0 ]; then
    "$program"
    exit $?
fi

# No display: a virtual X screen that only holders of a fresh authorization
# cookie may use, a VNC server on loopback with a one-time password, and the
# program on that screen.
export XAUTHORITY="$work/Xauthority"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# The server accepts the cookies of its -auth file whatever display they are
# filed under; the clients look theirs up by display once it is known.
touch "$XAUTHORITY"
chmod 600 "$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 1280x800x24 -nolisten tcp \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "The virtual screen (Xvfb) did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
openbox >"$work/wm.log" 2>&1 &
wm_pid=$!

# A VNC password is at most 8 characters; it is always given all 8.
password=""
while [ "${#password}" -lt 8 ]; do
    password+=$(head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9')
done
password=${password:0:8}
printf '%s\n' "$password" >"$work/vncpass"
chmod 600 "$work/vncpass"
x11vnc -display "$DISPLAY" -auth "$XAUTHORITY" -localhost -forever -shared -passwdfile "rm:$work/vncpass" \
    -autoport 5900 >"$work/vnc.log" 2>&1 &
vnc_pid=$!
port=""
for _ in $(seq 1 100); do
    port=$(sed -n 's/^PORT=\([0-9]*\).*/\1/p' "$work/vnc.log" | head -n1)
    [ -n "$port" ] && break
    sleep 0.1
done
if [ -z "$port" ]; then
    echo "The VNC server did not start:" >&2
    cat "$work/vnc.log" >&2
    exit 1
fi

cat <<MSG

No display found: Tallyvane runs on a virtual screen ($DISPLAY).
To see it, connect a VNC viewer on this machine to localhost:$port
(for example: vncviewer localhost:$port), password: $password
From another machine, forward the port first:
    ssh -L $port:localhost:$port $(id -un)@$(hostname)
then connect the viewer to localhost:$port.
The server listens on loopback only. Exit Tallyvane (File > Exit) or press
Ctrl+C here to stop.

MSG
"$program"
