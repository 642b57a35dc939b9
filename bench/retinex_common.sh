# Shared by the Retinex bench scripts: a scratch folder removed at exit with a
# private Retinex home, the application's default engine switches, installing
# bench-only packages by name, and the set of test photographs.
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

# The test photographs, from Debian's wallpaper packages, each NAME=FILE:
# a dark forest, a backlit lake, a sunset over boats (high contrast), a seed
# head before a smooth out-of-focus background, a flower on black and a kite
# in a sky with white clouds.
photo_set=(
  dark-forest=/usr/share/wallpapers/Path/contents/images/2560x1600.jpg
  backlit-lake=/usr/share/wallpapers/BytheWater/contents/images/2560x1600.jpg
  sunset-boats=/usr/share/wallpapers/EveningGlow/contents/images/2560x1600.jpg
  smooth-background=/usr/share/backgrounds/mate/nature/TwoWings.jpg
  flower-on-black=/usr/share/backgrounds/mate/nature/YellowFlower.jpg
  kite-and-clouds=/usr/share/wallpapers/Kite/contents/images/2560x1600.jpg
)

# Makes the set in DIR as 24-megapixel BMPs: each photograph scaled up to
# 6200 x 3875 with the grain of a camera at a middling ISO added (Gaussian,
# about 2.4 steps, the same seed every time), since the wallpapers are
# smaller and smoothed. Installs the packages when the files are missing.
make_photo_set() {
  local dir="$1" entry need=()
  convert -version >/dev/null 2>&1 || need+=(imagemagick)
  [ -d /usr/share/wallpapers/Path ] || need+=(plasma-workspace-wallpapers)
  [ -d /usr/share/backgrounds/mate/nature ] || need+=(mate-backgrounds)
  install_packages "${need[@]}"
  mkdir -p "$dir"
  for entry in "${photo_set[@]}"; do
    [ -f "$dir/${entry%%=*}.bmp" ] && continue
    convert -limit memory 4GiB "${entry#*=}" -resize '6200x3875!' -seed 7 -attenuate 0.12 +noise Gaussian \
      -type TrueColor BMP3:"$dir/${entry%%=*}.bmp"
  done
}
