#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the source and binary packages as Debian builds them: the upstream
# tarball made from the tree's files (what git tracks, plus new files it does
# not ignore, without debian/), unpacked with debian/ beside it, and
# dpkg-buildpackage -us -uc run there. Twice, at the same time, in two folders
# of different depth, with a different umask, time zone and locale: the
# packages must come out byte for byte the same. The first build's files are
# left in OUT for the other package tests.
# Usage: build_packages.sh SOURCE_DIR OUT
set -euo pipefail
source_dir=$(realpath "$1")
out=$(realpath -m "$2")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

changelog=$source_dir/debian/changelog
name=$(dpkg-parsechangelog -l "$changelog" -S Source)
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
upstream=${version%-*}
epoch=$(dpkg-parsechangelog -l "$changelog" -S Timestamp)

rm -rf "$out"
mkdir -p "$out/first" "$out/second/and/deeper"

echo "--- ${name}_$upstream.orig.tar.xz from the tree"
# The tarball's bytes depend on its files alone: sorted, owned by root, each
# with the time of the changelog's newest entry.
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard -- . ':!:debian' |
    xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) >"$out/files"
tar -C "$source_dir" --null --files-from="$out/files" --sort=name --mtime="@$epoch" \
    --owner=0 --group=0 --numeric-owner --mode='go-w' --transform="s,^,$name-$upstream/," \
    -cf - | xz -9 -T1 >"$out/${name}_$upstream.orig.tar.xz"
echo "$(tr -cd '\0' <"$out/files" | wc -c) files"

# build <folder> <env...>: unpacks the tarball with debian/ in the folder and
# builds there; the log is <folder>/build.log.
build() {
    local folder=$1
    shift
    cp "$out/${name}_$upstream.orig.tar.xz" "$folder/"
    tar -C "$folder" -xf "$folder/${name}_$upstream.orig.tar.xz"
    cp -a "$source_dir/debian" "$folder/$name-$upstream/"
    (cd "$folder/$name-$upstream" && env "$@" dpkg-buildpackage -us -uc -j"${OLVIRTA_PACKAGE_JOBS:-4}") \
        >"$folder/build.log" 2>&1
}

echo "--- dpkg-buildpackage -us -uc, twice"
started=$SECONDS
build "$out/first" &
first=$!
(umask 002 && build "$out/second/and/deeper" TZ=Pacific/Kiritimati LC_ALL=tr_TR.UTF-8 LANG=tr_TR.UTF-8) &
second=$!
status=0
wait "$first" || { tail -n 40 "$out/first/build.log"; status=1; }
wait "$second" || { tail -n 40 "$out/second/and/deeper/build.log"; status=1; }
[ "$status" = 0 ] || fail "dpkg-buildpackage failed; its logs are build.log in $out/first and $out/second/and/deeper"
echo "built in $((SECONDS - started)) s"

changes=$out/first/${name}_${version}_$(dpkg --print-architecture).changes
[ -f "$changes" ] || fail "no $changes"
echo "--- the packages"
for file in $(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' "$changes"); do
    echo "$file: $(stat -c %s "$out/first/$file") bytes"
done
debs=$(cd "$out/first" && ls -- *.deb)
grep -qx "${name}-dbgsym_${version}_.*\.deb" <<<"$debs" || fail "no automatic dbgsym package among: $debs"

echo "--- the second build's packages are byte for byte the first's"
for deb in $debs; do
    cmp "$out/first/$deb" "$out/second/and/deeper/$deb" ||
        fail "$deb differs between the two builds (diffoscope shows how)"
done
echo "$(wc -w <<<"$debs") packages the same"
ln -sfn "first/$(basename "$changes")" "$out/changes"
echo PASS
