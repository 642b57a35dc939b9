#!/bin/sh
# Builds, once for the whole test run, the German locale whose decimal
# separator is ',' into the folder given: the tests that show numbers never
# follow the user's locale select it from there (LOCPATH). Where the locale
# sources are missing nothing is built and those tests skip.
#
#   make_comma_locale.sh FOLDER
set -u
dir=$1
name=de_DE.UTF-8
[ -f "$dir/$name/LC_NUMERIC" ] && exit 0
mkdir -p "$dir" || exit 1
work=$(mktemp -d "$dir/.build-XXXXXX") || exit 1
# localedef ends with 1 for mere warnings: what it wrote is looked at instead.
localedef -i de_DE -f UTF-8 "$work/$name" >/dev/null 2>&1
if [ -f "$work/$name/LC_NUMERIC" ]; then
    # Another run may have finished first; either copy will do.
    mv "$work/$name" "$dir/$name" 2>/dev/null || true
else
    echo "no $name locale could be built: the locale tests will skip" >&2
fi
rm -rf "$work"
exit 0
