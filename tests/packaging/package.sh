#!/usr/bin/env bash
# Builds the Debian package from a clean release build of the source tree, checks it with
# lintian, installs it into a throwaway root with dpkg, runs the installed program without a
# display in a temporary home, purges it and checks that nothing is left. Exit 77 (skipped)
# without dpkg-deb, dpkg-shlibdeps or lintian.
#   package.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2

for tool in dpkg dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done

fail() { echo "FAIL: $*" >&2; exit 1; }

build=$work/build
mkdir -p "$build"
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNIX_BUILD_TESTS=OFF \
    -DTARNIX_SANITIZE=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
rm -f "$build"/*.deb
# Machines that share one build at a time name their lock here.
if [ -n "${TARNIX_BUILD_LOCK:-}" ]; then
    flock "$TARNIX_BUILD_LOCK" cmake --build "$build" -j"$(nproc)" --target package >"$work/build.log" 2>&1
else
    cmake --build "$build" -j"$(nproc)" --target package >"$work/build.log" 2>&1
fi || { tail -30 "$work/build.log"; fail "the package did not build"; }
deb=$(ls "$build"/tarnix-shell_*.deb)

# Errors fail; so does any warning not justified in the README (none is left today).
findings=$(lintian --no-cfg "$deb" 2>&1 | grep -E '^[EW]: ' || true)
[ -z "$findings" ] || fail "lintian: $findings"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6widgets6 libsystemd0 libarchive13 libssl3 qt6-qpa-plugins; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root=$work/root
rm -rf "$root"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" "$root/var/log"
touch "$root/var/lib/dpkg/status"
# The libraries come from the machine; this root holds only the package.
dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg could not install the package"; }
for file in usr/bin/tarnix-shell usr/lib/tarnix/tarnix usr/share/doc/tarnix-shell/copyright \
    usr/share/doc/tarnix-shell/changelog.gz usr/share/applications/dev.tarnix.Shell.desktop \
    usr/share/metainfo/dev.tarnix.Shell.metainfo.xml usr/share/man/man1/tarnix-shell.1.gz \
    usr/share/icons/hicolor/256x256/apps/dev.tarnix.Shell.png \
    usr/lib/systemd/user/dev.tarnix.provider.service usr/share/tarnix/packaged \
    usr/share/tarnix/scripts/bootstrap-python-venv.sh \
    usr/share/bash-completion/completions/tarnix-shell \
    usr/share/zsh/vendor-completions/_tarnix-shell; do
    [ -e "$root/$file" ] || fail "the package did not install /$file"
done

# systemd's own parser on the example unit, its program where this root holds it.
if command -v systemd-analyze >/dev/null; then
    units=$work/units
    rm -rf "$units" && mkdir -p "$units/runtime" && chmod 700 "$units/runtime"
    sed "s|/usr/lib/tarnix/tarnix|$root/usr/lib/tarnix/tarnix|" \
        "$root/usr/lib/systemd/user/dev.tarnix.provider.service" >"$units/dev.tarnix.provider.service"
    verdict=$(XDG_RUNTIME_DIR="$units/runtime" SYSTEMD_UNIT_PATH="$units:" \
        systemd-analyze --user --man=no verify "$units/dev.tarnix.provider.service" 2>&1) ||
        fail "systemd-analyze: $verdict"
    [ -z "$verdict" ] || fail "systemd-analyze: $verdict"
fi

# The installed program, headless, in a home of its own that no console or bus answers in.
home=$work/home
rm -rf "$home"
mkdir -p "$home/.config/tarnix" "$home/runtime"
chmod 700 "$home/runtime"
echo '{"consoleBaseUrl": "http://127.0.0.1:9"}' >"$home/.config/tarnix/TarnixShell.json"
run() {
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
        XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/runtime" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" \
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$home/no-system-bus" \
        "$root/usr/bin/tarnix-shell" "$@"
}
version=$(run --version) || fail "--version failed"
[[ $version == *"$(dpkg-deb -f "$deb" Version)"* ]] || fail "--version said: $version"
set +e
run </dev/null >"$work/headless.log" 2>&1 &
pid=$!
set -e
for _ in $(seq 1 100); do
    [ -s "$work/headless.log" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null || { cat "$work/headless.log"; fail "the headless start ended early"; }
kill -TERM "$pid"
wait "$pid" && status=0 || status=$?
# Ended by the signal or quitting on it; a crash would show as another status.
[ "$status" -eq 0 ] || [ "$status" -eq 143 ] ||
    { cat "$work/headless.log"; fail "quit with status $status on SIGTERM"; }
[ -s "$work/headless.log" ] || fail "the headless start printed nothing"

dpkg --root="$root" --force-not-root --purge tarnix-shell >>"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg could not purge the package"; }
left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/*' | sort)
[ -z "$left" ] || fail "the purge left: $left"
[ ! -e "$root/var/lib/dpkg/info/tarnix-shell.list" ] || fail "dpkg still lists the package"
echo "package: built, lintian clean, installed, ran headless and purged"
