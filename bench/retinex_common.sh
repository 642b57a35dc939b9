# Shared by the Retinex bench scripts: a scratch folder removed at exit with a
# private Retinex home, the application's default engine switches, installing
# bench-only packages by name, and the sets of test photographs.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export RETINEXHOME="$work/home"
mkdir -p "$RETINEXHOME/maskdir"
switches=(-m -A0 -PS -S 0 -G 1.0 -T -N 3 -s 5.000000 20.000000 240.000000
          -w 0.333333 0.333333 0.333333 -X)
# The same for the other two modes, as the application builds them: portrait
# has no scales of its own.
portrait_switches=(-m -A0 -PP -S 0 -G 1.0 -T -X)
contrast_switches=("${switches[@]}")
contrast_switches[2]=-PC

install_packages() {
  [ $# -gt 0 ] || return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # Other jobs on the machine may hold the package lock for a while.
  $sudo apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "$@" </dev/null >/dev/null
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
# smaller and smoothed. The grain is drawn on one thread: with more, each
# thread draws from its own sequence, so the grain (and every figure of a
# photograph with grain) would depend on how many cores the machine has.
# Installs the packages when the files are missing.
make_photo_set() {
  local dir="$1" entry need=()
  convert -version >/dev/null 2>&1 || need+=(imagemagick)
  [ -d /usr/share/wallpapers/Path ] || need+=(plasma-workspace-wallpapers)
  [ -d /usr/share/backgrounds/mate/nature ] || need+=(mate-backgrounds)
  install_packages "${need[@]}"
  mkdir -p "$dir"
  for entry in "${photo_set[@]}"; do
    [ -f "$dir/${entry%%=*}.bmp" ] && continue
    convert -limit memory 4GiB -limit thread 1 "${entry#*=}" -resize '6200x3875!' -seed 7 -attenuate 0.12 +noise Gaussian \
      -type TrueColor BMP3:"$dir/${entry%%=*}.bmp"
  done
}

# Photographs that the engine was not tuned on, used as they are (native
# size, the package's own JPEG or PNG, no grain), each NAME=FILE with the
# case it stands for. The largest image of each wallpaper.
skimage_data=/usr/lib/python3/dist-packages/skimage/data
native_set=(
  # a grey fog over water: a large flat bright area and its gradient
  fog-pier=/usr/share/wallpapers/ColdRipple/contents/images/2560x1600.jpg
  # a dark lake at dusk in mist: clean dark water, smooth dark areas
  dark-lake=/usr/share/wallpapers/DarkestHour/contents/images/2560x1600.jpg
  # a smooth twilight sky over still water
  twilight-sky=/usr/share/wallpapers/summer_1am/contents/images/2560x1600.jpg
  # a backlit sun over hills with a dark foreground
  backlit-sun=/usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg
  # an untouched mountain landscape under a blue sky
  mountain-meadow=/usr/share/backgrounds/aitzgorri_by_Aitzol_Berasategi.jpg
  # snow and white clouds (blown whites) against a blue sky
  snow-peaks=/usr/share/backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg
  # saturated red cups with near-black between them
  red-cups=/usr/share/wallpapers/ColorfulCups/contents/images/2560x1600.jpg
  # a saturated red bowl on neutral grey concrete with a dark shadow
  red-bowl=/usr/share/backgrounds/Picture_0B_by_freespace.jpg
  # a red cup on a wooden table under warm light
  coffee-cup=$skimage_data/coffee.png
  # an interior under tungsten light: a warm cast
  tungsten-room=/usr/share/backgrounds/Wine_by_Jakkub_Mede.jpg
  # a portrait: skin, a saturated suit, a black background
  portrait=$skimage_data/astronaut.png
  # high-contrast foliage against a blue sky
  foliage-sky=/usr/share/backgrounds/Dragonfly_by_Bolly.jpg
  # lamps burnt out to white in a grey room
  blown-lamps=/usr/share/backgrounds/free_by_Peter_Nerlich.jpg
  # galaxies on black: near-black next to colour
  deep-field=$skimage_data/hubble_deep_field.jpg
  # a greyscale photograph
  moon=$skimage_data/moon.png
  # a red leaf before dark out-of-focus leaves (dark bokeh)
  leaf-bokeh=/usr/share/wallpapers/FallenLeaf/contents/images/2560x1600.jpg
  # a low-key forest stream: dark moss and foliage, deep shadow
  forest-stream=/usr/share/backgrounds/life_by_Aitzol_Berasategi.jpg
)

# Crops at 100 % of photographs of the set, re-saved as JPEGs at a camera's
# or a phone's everyday quality, whose blocks sit in the deep shadows:
# NAME=FILE:GEOMETRY:QUALITY[:gray].
crop_set=(
  sun-crop-q72=/usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg:1600x1200+1300+700:72
  forest-crop-q70=/usr/share/backgrounds/life_by_Aitzol_Berasategi.jpg:1600x1200+700+500:70
  cups-crop-q75=/usr/share/wallpapers/ColorfulCups/contents/images/2560x1600.jpg:1600x1000+960+0:75
  grey-peaks-crop-q72=/usr/share/backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg:1600x1200+1200+300:72:gray
)

# Makes the native set in DIR as 24-bit BMPs: each photograph of native_set
# as it is (NAME.bmp) and with the six's grain added (NAME+grain.bmp), and
# each crop of crop_set. Installs the packages when the files are missing and
# stops when a photograph is still missing after that.
make_native_set() {
  local dir="$1" entry name file geometry quality gray need=()
  convert -version >/dev/null 2>&1 || need+=(imagemagick)
  [ -f /usr/share/wallpapers/ColdRipple/contents/images/2560x1600.jpg ] || need+=(plasma-workspace-wallpapers)
  [ -f /usr/share/backgrounds/life_by_Aitzol_Berasategi.jpg ] || need+=(lomiri-wallpapers)
  [ -f "$skimage_data/moon.png" ] || need+=(python3-skimage)
  install_packages "${need[@]}"
  for entry in "${native_set[@]}" "${crop_set[@]}"; do
    file="${entry#*=}"
    file="${file%%:*}"
    [ -f "$file" ] || { echo "missing photograph: $file" >&2; return 1; }
  done
  mkdir -p "$dir"
  for entry in "${native_set[@]}"; do
    name="${entry%%=*}"
    file="${entry#*=}"
    [ -f "$dir/$name.bmp" ] || convert "$file" -type TrueColor BMP3:"$dir/$name.bmp"
    [ -f "$dir/$name+grain.bmp" ] ||
      convert -limit thread 1 "$file" -seed 7 -attenuate 0.12 +noise Gaussian -type TrueColor BMP3:"$dir/$name+grain.bmp"
  done
  for entry in "${crop_set[@]}"; do
    name="${entry%%=*}"
    IFS=: read -r file geometry quality gray <<<"${entry#*=}"
    [ -f "$dir/$name.bmp" ] && continue
    if [ "$gray" = gray ]; then
      convert "$file" -crop "$geometry" +repage -colorspace Gray -quality "$quality" "$dir/$name.jpg"
    else
      convert "$file" -crop "$geometry" +repage -quality "$quality" "$dir/$name.jpg"
    fi
    convert "$dir/$name.jpg" -type TrueColor BMP3:"$dir/$name.bmp"
  done
}
