#!/bin/sh
# Builds one commit (HEAD unless given) twice, in two unrelated folders and
# under two umasks, and compares the program and the package byte for byte.
# The compiler is cmake's choice (CXX=clang++ for clang). Exits 0 when both
# pairs are identical.
set -eu

source_dir=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
commit=$(git -C "$source_dir" rev-parse "${1:-HEAD}")
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct "$commit")}
export SOURCE_DATE_EPOCH
jobs=$(nproc 2>/dev/null || echo 2)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# build SOURCE BUILD: the commit's files in SOURCE, built in BUILD, packaged
# as `make package` does it (cpack writes the umask into the package).
build() {
    mkdir -p "$1" "$(dirname "$2")"
    git -C "$source_dir" archive "$commit" | tar -x -C "$1"
    cmake -S "$1" -B "$2" -DBUILD_TESTING=OFF -DWEIRS_BENCHMARKS=OFF >"$2.log" 2>&1 &&
        cmake --build "$2" -j "$jobs" >>"$2.log" 2>&1 &&
        (cd "$2" && umask 022 && cpack) >>"$2.log" 2>&1 ||
        { cat "$2.log" >&2; exit 1; }
}

# A build folder inside the sources, and one far from them.
(umask 022 && build "$work/one/weirs" "$work/one/weirs/build")
(umask 002 && build "$work/second/source-tree" "$work/elsewhere/build-folder")

status=0
for file in weirs $(cd "$work/one/weirs/build" && echo *.deb); do
    if cmp "$work/one/weirs/build/$file" "$work/elsewhere/build-folder/$file"; then
        echo "identical: $file"
    else
        status=1
    fi
done
exit $status
