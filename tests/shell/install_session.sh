#!/bin/sh
# Installs a build into a temporary prefix, makes the prefix read-only and,
# as an unprivileged user ("nobody" when run as root) with a fresh home,
# starts the installed program through a link to its launcher from another
# folder, under a display server of its own, on a photograph. A preloaded session
# library (install_session_driver.cpp) runs Retinex on it, a batch of three
# files into a folder, saves the Retinex settings, opens the help book and
# exits. Every step must succeed, and nothing may appear under the prefix.
#
#   install_session.sh BUILD_DIR SESSION_LIBRARY PHOTO
set -eu

build=$1
driver=$2
photo=$3

fail() {
    echo "install session: $*" >&2
    exit 1
}

root=$(mktemp -d /tmp/lumenade-install-XXXXXX)
cleanup() {
    chmod -R u+w "$root" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT
chmod 755 "$root"

prefix=$root/prefix
cmake --install "$build" --prefix "$prefix" >"$root/install.log" 2>&1 || {
    cat "$root/install.log" >&2
    fail "cmake --install failed"
}

# The layout a desktop expects.
[ -x "$prefix/bin/lumenade" ] || fail "no launcher in bin/"
[ -f "$prefix/share/icons/hicolor/scalable/apps/lumenade.svg" ] || fail "no icon under share/icons/hicolor"
grep -qx 'Icon=lumenade' "$prefix/share/applications/lumenade.desktop" ||
    fail "the desktop entry does not name the program's icon"

(cd "$prefix" && find . -print | sort) >"$root/before"
chmod -R a-w "$prefix"

# The user's own folders: a fresh home, the session's files, the driver.
home=$root/home
session=$root/session
mkdir -p "$home/bin" "$session/in" "$session/out" "$session/tmp"
cp "$photo" "$session/photo.jpg"
for name in one two three; do
    cp "$photo" "$session/in/$name.jpg"
done
ln -s "$prefix/bin/lumenade" "$home/bin/lm"
cp "$driver" "$root/session_driver.so"
chmod 755 "$root/session_driver.so"

as_user=""
if [ "$(id -u)" = 0 ]; then
    group=$(id -gn nobody)
    chown -R "nobody:$group" "$home" "$session"
    as_user="setpriv --reuid=nobody --regid=$group --clear-groups"
fi

report=$session/report
files="$session/in/one.jpg:$session/in/two.jpg:$session/in/three.jpg"

# What the user runs: a display server of its own (it picks a free display
# itself, so parallel runs never race for one), then the program through the
# link, from the root folder.
cat >"$session/run.sh" <<'RUN'
set -u
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$SESSION/display" 2>"$SESSION/xvfb.log" &
server=$!
tries=0
until [ -s "$SESSION/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ] || ! kill -0 "$server" 2>/dev/null; then
        cat "$SESSION/xvfb.log" >&2
        echo "no display server" >&2
        exit 90
    fi
    sleep 0.1
done
cd /
DISPLAY=:$(cat "$SESSION/display") LD_PRELOAD="$DRIVER" "$HOME/bin/lm" "$SESSION/photo.jpg"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
RUN
chmod 755 "$session/run.sh"
[ -z "$as_user" ] || chown "nobody:$group" "$session/run.sh"

status=0
# shellcheck disable=SC2086 # as_user is a command and its options
timeout 240 $as_user env -i \
    HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin TMPDIR="$session/tmp" \
    SESSION="$session" DRIVER="$root/session_driver.so" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0:detect_leaks=0" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    LUMENADE_SESSION_REPORT="$report" \
    LUMENADE_SESSION_BATCH_FILES="$files" LUMENADE_SESSION_BATCH_OUT="$session/out" \
    sh "$session/run.sh" >"$root/session.log" 2>&1 || status=$?

cat "$root/session.log"
[ -f "$report" ] || fail "the session wrote no report (exit status $status)"
cat "$report"
[ "$status" = 0 ] || fail "the program ended with status $status"
grep -qx 'session: ok' "$report" || fail "a step of the session failed"
grep -qx 'retinex: ok' "$report" || fail "Retinex did not run"
grep -qx 'batch: ok' "$report" || fail "the batch run failed"
grep -q '^help: ok' "$report" || fail "the help book did not show"

# The settings and working files went to the user's own private folder.
work=$home/.local/share/Lumenade/maskdir
[ -f "$work/retinex.rc" ] || fail "retinex.rc was not saved in $work"
[ -f "$work/MeMiNfO" ] || fail "no memory information in $work"
[ "$(stat -c %a "$work")" = 700 ] || fail "$work is not private to the user"
[ "$(stat -c %u "$work")" = "$(stat -c %u "$home")" ] || fail "$work does not belong to the user"
[ "$(find "$session/out" -type f | wc -l)" = 3 ] || fail "the batch folder does not hold three results"

(cd "$prefix" && find . -print | sort) >"$root/after"
diff "$root/before" "$root/after" || fail "files appeared under the prefix"
echo "install session: ok"
