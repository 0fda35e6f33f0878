#!/usr/bin/env bash
# Installs a Tallyvane package into a scratch root with `dpkg -x` and runs it
# from there: `usr/bin/tallyvane --version` and `usr/bin/tallyvane-admin
# new-master --demo`, with settings and files of its own (the user's are
# never touched).  Also checks that the package holds what an install needs.
#   scripts/package-test.sh DEB
set -euo pipefail
deb=${1:?usage: scripts/package-test.sh DEB}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

fail() { echo "package-test: $*" >&2; exit 1; }

for file in usr/bin/tallyvane usr/bin/tallyvane-admin usr/lib/tallyvane/tallyvane usr/lib/tallyvane/tallyvane-admin \
            usr/lib/tallyvane/Tallyvane.qhc usr/lib/tallyvane/Tallyvane.qch usr/lib/tallyvane/Workbriming.mdb \
            usr/lib/tallyvane/Demo.mdb usr/lib/tallyvane/TIPOFDAY.TXT \
            usr/share/man/man1/tallyvane.1.gz usr/share/man/man1/tallyvane-admin.1.gz \
            usr/share/applications/tallyvane.desktop usr/share/metainfo/org.tallyvane.Tallyvane.metainfo.xml \
            usr/share/mime/packages/tallyvane.xml usr/share/icons/hicolor/scalable/apps/tallyvane.svg \
            usr/share/doc/tallyvane/copyright; do
    [ -e "$root/$file" ] || fail "$file is not in the package"
done
for size in 16 22 24 32 48 64 128 256; do
    [ -e "$root/usr/share/icons/hicolor/${size}x${size}/apps/tallyvane.png" ] || fail "no ${size}x${size} icon"
done
grep -q '^Exec=/usr/bin/tallyvane %f$' "$root/usr/share/applications/tallyvane.desktop" \
    || fail "the desktop entry does not start /usr/bin/tallyvane"
# Output is taken whole before it is searched: with pipefail, `grep -q`
# leaving a pipe early would fail the writer on SIGPIPE now and then.
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *libqt6* ]] || fail "the package depends on no Qt libraries"

# Run from the scratch root, in a home of its own and without a display.
home="$root/home"
mkdir -p "$home"
run() {
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen "$@"
}
version=$(run "$root/usr/bin/tallyvane" --version) || fail "tallyvane --version failed"
[[ "$version" == "tallyvane "* ]] || fail "tallyvane --version printed: $version"
help=$(run "$root/usr/bin/tallyvane" --help) || fail "tallyvane --help failed"
[[ "$help" == *"usage:"* ]] || fail "tallyvane --help printed no usage"
run "$root/usr/bin/tallyvane-admin" new-master --demo "$home/demo.mdb" || fail "tallyvane-admin new-master --demo failed"
[ -s "$home/demo.mdb" ] || fail "tallyvane-admin new-master --demo wrote no file"
run "$root/usr/bin/tallyvane-admin" export Client --master "$home/demo.mdb" --csv "$home/clients.csv" \
    || fail "tallyvane-admin export failed on the demo file"
imported=$(run "$root/usr/bin/tallyvane-admin" import Clients --csv "$home/clients.csv" --master "$home/demo.mdb") \
    || fail "tallyvane-admin import failed on the demo's own clients"
[[ "$imported" == *" 0 to add, 0 to update"* ]] || fail "importing the demo's own clients changed them: $imported"
echo "$version runs from $deb"
