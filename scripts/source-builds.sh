# shellcheck shell=bash disable=SC2154,SC2164
# Builds libraries from Debian's source packages into a folder of the cache, once. A script that sources this sets
# `sources` to the packages, defines `build_<package>` for each, which runs in the unpacked source and installs into
# $prefix, and calls `build_once`; it also runs with `set -e`. A change to that script, or to this one, starts a new
# folder.

cache="${XDG_CACHE_HOME:-$HOME/.cache}/tidewell"
name=$(basename "$0")
prefix="$cache/$name-$(cat "$0" "${BASH_SOURCE[0]}" | sha256sum | cut -c1-12)"
work="$prefix.work"

# apt with lists of its own, so that the machine's configuration needs no deb-src lines.
private_apt() {
    apt-get -qq -o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts=- \
        -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt" \
        -o APT::Sandbox::User="$(id -un)" "$@"
}

list_source_packages() {
    mkdir -p "$work/apt/lists/partial"
    # shellcheck disable=SC2016
    apt-get indextargets --no-release-info --format 'deb-src $(REPO_URI) $(RELEASE) main' \
        'Created-By: Packages' | grep -E ' bookworm(-security)? ' | sort -u >"$work/apt/sources.list"
    private_apt update
}

# Unpacks the source package $1 into ./source. Mirrors drop superseded security versions, so the release's own version
# is the fallback.
fetch() {
    private_apt source --download-only "$1" || { rm -f ./*.dsc; private_apt source --download-only "$1/bookworm"; }
    dpkg-source --no-check -x ./*.dsc source
}

# Builds the packages side by side, then runs the command given, if any.
build_all() {
    rm -rf "$prefix" "$work"
    mkdir -p "$prefix"/{include,lib} "$work"
    list_source_packages
    local package failed=0
    local -A pids
    for package in "${sources[@]}"; do
        mkdir "$work/$package"
        (cd "$work/$package"; fetch "$package"; cd source; "build_$package") >"$work/$package.log" 2>&1 &
        pids[$package]=$!
    done
    for package in "${sources[@]}"; do
        wait "${pids[$package]}" && continue
        tail -n 30 "$work/$package.log"
        echo "$package did not build; see $work/$package.log"
        failed=1
    done
    ((failed == 0))
    "$@"
    rm -rf "$work"
    touch "$prefix/complete"
}

# build_once WHAT DURATION [COMMAND...]: builds, unless a complete build is there, and prints the folder.
build_once() {
    mkdir -p "$cache"
    exec 9>"$cache/$name.lock"
    flock 9
    if [[ ! -e "$prefix/complete" ]]; then
        echo "Building $1 in $prefix; this takes $2, once." >&2
        build_all "${@:3}" >&2
    fi
    echo "$prefix"
}
