# shellcheck shell=bash
# Fetches Debian's source packages through apt lists of its own, so that the machine's configuration needs no deb-src
# lines. For the scripts that build libraries from them, which set $work, a folder for the lists and the sources.
: "${work:?}"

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
