#!/usr/bin/env bash
# The native Linux tool follows a game running under Wine: the fake game (a Windows program that
# looks like the game to the Win32 calls) runs in a Wine prefix on an X display, and both the
# native `rinkwarden-cli watch` and the Windows `rinkwarden-cli.exe watch` in the same prefix
# follow it to its end. The native tool must take the user's name from the prefix, write its log
# and statistics, and its log must check as "NO CHEATS!" against the Windows program's log of
# the same game (which also compares the roster tables both read through the prefix's drives).
#
# Usage: follow_wine_game.sh NATIVE_CLI WINDOWS_BUILD_DIR
# Needs WINEPREFIX (an initialised prefix) and DISPLAY (an X server) in the environment.
set -euo pipefail
native="$(realpath "$1")"
winbuild="$(realpath "$2")"
: "${WINEPREFIX:?}" "${DISPLAY:?}"
export WINEDEBUG=-all

work=$(mktemp -d)
echo "follow_wine_game: working in $work" >&2
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  pkill -f 'fake-nhl07.exe' 2>/dev/null || true
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "follow_wine_game: FAIL: $*" >&2; exit 1; }

# The user's name as Windows keeps it; the 32-bit programs read the 32-bit view.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Winlogon' /v DefaultUserName /d WineUser /f \
  /reg:32 >/dev/null 2>&1
# The server writes the registry files when it stops; the native tool reads them from disk.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

# The game installed on drive C of the prefix, as a player has it.
game_dir="$WINEPREFIX/drive_c/Games/NHL 07"
mkdir -p "$game_dir"
cp "$winbuild/src/fakegame/fake-nhl07.exe" "$game_dir/"
cp "$winbuild/rinkwarden-cli.exe" "$work/"

(cd "$game_dir" && exec wine 'C:\Games\NHL 07\fake-nhl07.exe' --start-ms 4000 --tick-ms 250 --linger-ms 8000 \
  >"$work/game.out" 2>&1) &
game_pid=$!
for _ in $(seq 100); do grep -q ready "$work/game.out" 2>/dev/null && break; sleep 0.2; done
grep -q ready "$work/game.out" || fail "the fake game did not start: $(cat "$work/game.out")"

mkdir -p "$work/native" "$work/windows" "$work/windows-program"
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$native" watch --games 1 --tick-ms 200 --program-folder "$work/native-program" --log-folder "$work/native" \
  >"$work/native.out" 2>&1 &
native_pid=$!
(cd "$work" && wine rinkwarden-cli.exe watch --games 1 --tick-ms 200 --user WindowsPlayer \
  --program-folder 'Z:'"${work//\//\\}"'\windows-program' --log-folder 'Z:'"${work//\//\\}"'\windows' \
  >"$work/windows.out" 2>&1) &
windows_pid=$!
wait "$native_pid" || fail "native watch exited $?: $(tail -5 "$work/native.out")"
wait "$windows_pid" || fail "Windows watch exited $?: $(tail -5 "$work/windows.out")"

native_log=$(ls "$work"/native/*.log 2>/dev/null | head -1)
windows_log=$(ls "$work"/windows/*.log 2>/dev/null | head -1)
[ -n "$native_log" ] || fail "the native tool wrote no log: $(cat "$work/native.out")"
[ -n "$windows_log" ] || fail "the Windows tool wrote no log: $(cat "$work/windows.out")"
case "$(basename "$native_log")" in
  WineUser__*) ;;
  *) fail "the native log is not named after the prefix's user: $(basename "$native_log")" ;;
esac
[ "$(ls "$work"/native | wc -l)" -eq 4 ] || fail "expected a log and three statistics files: $(ls "$work/native")"
"$native" check "$native_log" "$windows_log" > "$work/check.out" 2>&1 || fail "check: $(tail -5 "$work/check.out")"
tail -1 "$work/check.out" | grep -q "NO CHEATS!" || fail "check did not end in NO CHEATS!: $(tail -3 "$work/check.out")"
echo "follow_wine_game: passed (native log $(basename "$native_log"))" >&2
