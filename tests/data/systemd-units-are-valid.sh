#!/usr/bin/env bash
# Installs the program folder into a staging folder inside the build folder
# and checks the scheduled backup's user service and timer: the service runs
# the installed program with the batch switch, and systemd's own checker
# finds nothing to say about either unit (a key it would ignore included).
# Usage: systemd-units-are-valid.sh BUILD_FOLDER
set -euo pipefail
build=$1
stage="$build/units-test"
rm -rf "$stage"
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage" cmake --install "$build" >/dev/null
units="$stage$prefix/share/systemd/user"
[ -f "$units/vesk-backup.service" ] && [ -f "$units/vesk-backup.timer" ] || fail "the units are not installed"
grep -qxF "ExecStart=\"$prefix/vesk\" /b" "$units/vesk-backup.service" ||
  fail "the service does not run $prefix/vesk /b"

# The checker looks for the program where the service says; staged, it is
# below the staging folder.
mkdir -p "$stage/check"
awk -v from="\"$prefix/vesk\"" -v to="\"$stage$prefix/vesk\"" \
  '{ if (index($0, "ExecStart=" from) == 1) $0 = "ExecStart=" to substr($0, length("ExecStart=" from) + 1); print }' \
  "$units/vesk-backup.service" >"$stage/check/vesk-backup.service"
cp "$units/vesk-backup.timer" "$stage/check/"
said=$(systemd-analyze verify "$stage/check/vesk-backup.service" "$stage/check/vesk-backup.timer" 2>&1) ||
  fail "systemd-analyze: $said"
[ -z "$said" ] || fail "systemd-analyze: $said"
echo "the service and the timer are valid"
