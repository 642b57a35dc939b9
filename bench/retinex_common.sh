# Shared by the Retinex bench scripts: a scratch folder removed at exit with a
# private Retinex home, the application's default engine switches, and
# installing bench-only packages by name.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export RETINEXHOME="$work/home"
mkdir -p "$RETINEXHOME/maskdir"
switches=(-m -A0 -PS -S 0 -G 1.0 -T -N 3 -s 5.000000 20.000000 240.000000
          -w 0.333333 0.333333 0.333333 -X)

install_packages() {
  [ $# -gt 0 ] || return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get install -y -q --no-install-recommends "$@" </dev/null >/dev/null
}
