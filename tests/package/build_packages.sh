#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the source and binary packages as Debian builds them: the upstream
# tarball made from the tree's files (what git tracks, plus new files it does
# not ignore, without debian/), unpacked with debian/ beside it, and
# dpkg-buildpackage -us -uc run there. Twice, at the same time, in two folders
# of different depth, with a different umask, time zone and locale: the
# packages must come out byte for byte the same. The first build's files are
# left in OUT/first for the other package tests. The builds run in folders of
# their own under /var/tmp: the compilers' file-prefix map (dpkg-buildflags)
# cannot hold a path with a space, which a checkout's path may have.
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
mkdir -p "$out"
work=$(mktemp -d /var/tmp/olvirta-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/first" "$work/second/and/deeper"

echo "--- ${name}_$upstream.orig.tar.xz from the tree"
# The tarball's bytes depend on its files alone: sorted, owned by root, each
# with the time of the changelog's newest entry.
# tree_files <pathspec...>: the tree's files there, as git sees them, that exist.
tree_files() {
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard -- "$@" |
        xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh)
}
tree_files . ':!:debian' >"$out/files"
tree_files debian >"$out/debian-files"
tar -C "$source_dir" --null --files-from="$out/files" --sort=name --mtime="@$epoch" \
    --owner=0 --group=0 --numeric-owner --mode='go-w' --transform="s,^,$name-$upstream/," \
    -cf - | xz -9 -T1 >"$work/${name}_$upstream.orig.tar.xz"
echo "$(tr -cd '\0' <"$out/files" | wc -c) files"

# build <folder> <env...>: unpacks the tarball with debian/ in the folder and
# builds there; the log is <folder>/build.log.
build() {
    local folder=$1
    shift
    cp "$work/${name}_$upstream.orig.tar.xz" "$folder/"
    # Unpacked alike for both builds: the folders' modes go into the source
    # package. The build itself runs with the caller's umask.
    (
        umask 022
        tar -C "$folder" -xf "$folder/${name}_$upstream.orig.tar.xz"
        tar -C "$source_dir" --null --files-from="$out/debian-files" -cf - |
            tar -C "$folder/$name-$upstream" -xf -
    )
    (cd "$folder/$name-$upstream" && env "$@" dpkg-buildpackage -us -uc -j"${OLVIRTA_PACKAGE_JOBS:-4}") \
        >"$folder/build.log" 2>&1
}

echo "--- dpkg-buildpackage -us -uc, twice"
started=$SECONDS
build "$work/first" &
first=$!
(umask 002 && build "$work/second/and/deeper" TZ=Pacific/Kiritimati LC_ALL=C LANG=C) &
second=$!
status=0
wait "$first" || status=1
wait "$second" || status=1
cp "$work/first/build.log" "$out/build.log"
cp "$work/second/and/deeper/build.log" "$out/build-second.log"
[ "$status" = 0 ] || fail "dpkg-buildpackage failed; see $out/build.log and $out/build-second.log"
echo "built in $((SECONDS - started)) s"

changes=$work/first/${name}_${version}_$(dpkg --print-architecture).changes
[ -f "$changes" ] || fail "no $changes"
echo "--- the packages"
files=$(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' "$changes")
for file in $files; do
    echo "$file: $(stat -c %s "$work/first/$file") bytes"
done
debs=$(cd "$work/first" && ls -- *.deb)
grep -qx "${name}-dbgsym_${version}_.*\.deb" <<<"$debs" || fail "no automatic dbgsym package among: $debs"

echo "--- the second build's source and binary packages are byte for byte the first's"
# All but the build's own record (.buildinfo), which names its environment,
# and the upstream tarball, which both builds share.
same=$(grep -v '\.buildinfo$\|\.orig\.tar\.' <<<"$files")
for file in $same; do
    cmp "$work/first/$file" "$work/second/and/deeper/$file" ||
        fail "$file differs between the two builds (diffoscope shows how)"
done
echo "the same:" $same
mkdir "$out/first"
for file in $files $(basename "$changes"); do
    cp "$work/first/$file" "$out/first/"
done
ln -sfn "first/$(basename "$changes")" "$out/changes"
echo PASS
