#!/usr/bin/env bash
# Checks that includes go only downward: nothing in imaging/ includes from
# src/ or imagetools/, nothing in imagetools/ from src/. Each include is
# found as the compiler would look for it (a quoted one beside the including
# file first, then the folders the libraries put on the include path, src/
# last so that a header only src/ holds is found there) and the folder it
# lies in must be one the including folder may use. Prints every include that goes the
# wrong way and exits 1 if there is one.
#
# Usage: scripts/check_include_direction.sh [SOURCE_DIR]
set -euo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"

# The folders each tree may include from.
declare -A allowed=([imaging]="imaging" [imagetools]="imagetools imaging")
search=("$root" "$root/imagetools" "$root/imagetools/runtime" "$root/src")

wrong=0
checked=0
for tree in imaging imagetools; do
  while IFS= read -r -d '' file; do
    while IFS= read -r line; do
      # "name" is looked for beside the file first, <name> only on the path.
      name="${line#?}" first=("${file%/*}")
      [ "${line:0:1}" = q ] || first=()
      found=""
      for dir in ${first[@]+"${first[@]}"} "${search[@]}"; do
        if [ -f "$dir/$name" ]; then found="$dir/$name"; break; fi
      done
      case "$found" in *..*|*./*) found="$(realpath -m "$found")" ;; esac
      [ -n "$found" ] || continue  # a system or generated header
      checked=$((checked + 1))
      relative="${found#"$root"/}"
      case " ${allowed[$tree]} " in
        *" ${relative%%/*} "*) ;;
        *) echo "${file#"$root"/}: \"$name\" is $relative"; wrong=1 ;;
      esac
    done < <(sed -n -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/q\1/p' \
                    -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/a\1/p' "$file")
  done < <(find "$root/$tree" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) -print0)
done
if [ "$checked" -eq 0 ]; then
  echo "no includes found under $root/imaging or $root/imagetools" >&2
  exit 1
fi
[ "$wrong" -eq 0 ] && echo "$checked includes, all downward"
exit "$wrong"
