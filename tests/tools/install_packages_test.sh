#!/usr/bin/env bash
# install_packages of tools/install_packages.sh, with an apt-get, an id and a sudo of the test's
# own in PATH: it tries the update again while the package lists are locked, gives up on any other
# failure and once the wait is over, and installs with apt-get's own wait for dpkg's lock, through
# sudo when not root.
# Usage: bash tests/tools/install_packages_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# apt-get: writes each call to calls.txt; its update fails, locked, as many times as locked.txt
# says, then as failure.txt says (nothing: it succeeds).
cat >"$work/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
echo "${SUDO_MARK:-}apt-get $* LC_ALL=${LC_ALL:-} FRONTEND=${DEBIAN_FRONTEND:-}" >>"$WORK/calls.txt"
if [[ " $* " == *" update "* ]]; then
  locked=$(cat "$WORK/locked.txt")
  if [ "$locked" -gt 0 ]; then
    echo $((locked - 1)) >"$WORK/locked.txt"
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 7 (apt-get)" >&2
    echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
    exit 100
  fi
  if [ -s "$WORK/failure.txt" ]; then cat "$WORK/failure.txt" >&2; exit 100; fi
fi
exit 0
FAKE
cat >"$work/bin/sudo" <<'FAKE'
#!/usr/bin/env bash
SUDO_MARK="sudo " exec "$@"
FAKE
cat >"$work/bin/id" <<'FAKE'
#!/usr/bin/env bash
echo "$FAKE_UID"
FAKE
chmod +x "$work/bin/"*
export WORK=$work PATH="$work/bin:$PATH" TALLYDAY_APT_PAUSE=0

fail() { echo "FAIL: $*" >&2; exit 1; }

# run UID LOCKED FAILURE WAIT: install_packages cmake ninja-build; sets status and calls.
run() {
  echo "$2" >"$work/locked.txt"
  printf '%s' "$3" >"$work/failure.txt"
  : >"$work/calls.txt"
  status=0
  (export FAKE_UID=$1 TALLYDAY_APT_WAIT=$4 && source "$source_dir/tools/install_packages.sh" &&
    install_packages cmake ninja-build) >"$work/out.txt" 2>&1 || status=$?
  calls=$(cat "$work/calls.txt")
}

update="apt-get -o DPkg::Lock::Timeout=600 update -qq LC_ALL=C FRONTEND=noninteractive"
install="apt-get -o DPkg::Lock::Timeout=600 install -y -qq cmake ninja-build LC_ALL=C FRONTEND=noninteractive"

run 0 0 "" 600
[ "$status" -eq 0 ] || fail "a free package manager: status $status"
[ "$calls" = "$update"$'\n'"$install" ] || fail "a free package manager: $calls"

run 0 3 "" 600
[ "$status" -eq 0 ] || fail "lists locked three times: status $status: $(cat "$work/out.txt")"
[ "$calls" = "$update"$'\n'"$update"$'\n'"$update"$'\n'"$update"$'\n'"$install" ] ||
  fail "lists locked three times: $calls"
[ "$(grep -c "waiting for another install" "$work/out.txt")" -eq 1 ] ||
  fail "the wait is said once: $(cat "$work/out.txt")"

run 1000 1 "" 600
[ "$status" -eq 0 ] || fail "not root: status $status"
[ "$calls" = "sudo $update"$'\n'"sudo $update"$'\n'"sudo $install" ] || fail "not root: $calls"

run 0 0 "E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease" 600
[ "$status" -ne 0 ] || fail "a failed update passed"
[ "$calls" = "$update" ] || fail "a failed update is tried once and installs nothing: $calls"
grep -qF "Failed to fetch" "$work/out.txt" || fail "the update's error is shown: $(cat "$work/out.txt")"

run 0 1000 "" 0
[ "$status" -ne 0 ] || fail "lists locked for longer than the wait passed"
[ "$calls" = "${update/Timeout=600/Timeout=0}" ] || fail "no wait left: tried once: $calls"
grep -qF "Could not get lock" "$work/out.txt" || fail "the lock is named: $(cat "$work/out.txt")"
echo "install_packages: waits for locked lists, stops on other failures and after the wait"
