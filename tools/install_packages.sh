# The one way the tools here install Debian's packages: install_packages PACKAGE... installs them
# as root (through sudo when not root), waiting for the package manager while another install
# holds it (unattended-upgrades, a second script) instead of failing. Source it, then call it.
# apt-get waits for dpkg's lock itself with DPkg::Lock::Timeout; its update takes the lock of the
# package lists without waiting, so the update is tried again while that lock is held.
# TALLYDAY_APT_WAIT: how long to wait, in seconds (600); TALLYDAY_APT_PAUSE: between two tries (5).
install_packages() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  local wait=${TALLYDAY_APT_WAIT:-600} pause=${TALLYDAY_APT_PAUSE:-5}
  local apt=(env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$wait")
  local start=$SECONDS out said=""
  echo "== installing: $*"
  until out=$($sudo "${apt[@]}" update -qq 2>&1); do
    if [[ $out != *"Could not get lock"* ]] || ((SECONDS - start >= wait)); then
      printf '%s\n' "$out" >&2
      return 1
    fi
    [ -n "$said" ] || echo "== waiting for another install to release the package lists" >&2
    said=yes
    sleep "$pause"
  done
  [ -z "$out" ] || printf '%s\n' "$out" >&2
  $sudo "${apt[@]}" install -y -qq "$@" >/dev/null
}
