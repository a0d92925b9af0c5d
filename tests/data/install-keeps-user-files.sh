#!/usr/bin/env bash
# Installs the program folder twice into a staging folder inside the build
# folder, with the user's own changes in between, and checks that the second
# install keeps every one of them.
# Usage: install-keeps-user-files.sh BUILD_FOLDER
set -euo pipefail
build=$1
stage="$build/install-test"
rm -rf "$stage"
export DESTDIR="$stage"
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
root="$stage$prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" >/dev/null
for f in vesk unlha DataFile/sample-quest.txt DataFile/hoshi-no-kouro.txt DataFile/yuunagi-no-niwa.txt \
  share/vesk/vesk.hlp; do
  [ -f "$root/$f" ] || fail "$f not installed"
done
[ ! -e "$root/vesk.ini" ] || fail "a settings file was installed"

echo "; edited by hand" >>"$root/DataFile/hoshi-no-kouro.txt"
edited=$(cat "$root/DataFile/hoshi-no-kouro.txt")
rm "$root/DataFile/yuunagi-no-niwa.txt"
printf '[OPTION]\nBackup=/somewhere/\n' >"$root/vesk.ini"
mkdir -p "$root/backup"
echo "an archive" >"$root/backup/Game.lzh"
echo "a game of my own" >"$root/DataFile/my-game.txt"

cmake --install "$build" >/dev/null
[ "$(cat "$root/DataFile/hoshi-no-kouro.txt")" = "$edited" ] || fail "an edited definition was overwritten"
[ ! -e "$root/DataFile/yuunagi-no-niwa.txt" ] || fail "a removed sample came back"
[ "$(cat "$root/vesk.ini")" = "$(printf '[OPTION]\nBackup=/somewhere/')" ] || fail "vesk.ini changed"
[ "$(cat "$root/backup/Game.lzh")" = "an archive" ] || fail "backup/ changed"
[ "$(cat "$root/DataFile/my-game.txt")" = "a game of my own" ] || fail "the user's definition changed"

# An unchanged sample is brought up to date.
echo "an older sample" >"$root/DataFile/sample-quest.txt"
sed -i "s/^[0-9a-f]*  sample-quest.txt\$/$(sha256sum <"$root/DataFile/sample-quest.txt" | cut -d' ' -f1)  sample-quest.txt/" \
  "$root/share/vesk/installed-samples.sha256"
cmake --install "$build" >/dev/null
grep -q '^GSP-DATA' "$root/DataFile/sample-quest.txt" || fail "an unchanged older sample was not updated"
rm -rf "$stage"
echo "install keeps the user's files"
