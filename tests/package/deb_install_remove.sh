#!/usr/bin/env bash
# The Debian package: made by CPack, no errors from lintian, installed with apt-get as a
# user would, its desktop entry and metainfo valid where they land, the user's guide with the
# pictures it names beside it, the installed program showing its status strip, and removed
# (purged) with nothing of it left behind.
#
#   tests/package/deb_install_remove.sh BUILD_DIR SOURCE_DIR
#
# It installs into the machine's /usr, so it runs only as root (as CI does) and ends with
# status 77 (skipped) otherwise. A tidemark package the machine had before the test is the
# machine's: the test neither installs over it nor purges it, and ends with status 77, saying
# so. Only what this test installed is removed, also what a run cut short left installed (a
# marker in /var/lib says which run installed it).
set -euo pipefail

build=$(cd "${1:?usage: deb_install_remove.sh BUILD_DIR SOURCE_DIR}" && pwd)
source=$(cd "${2:?usage: deb_install_remove.sh BUILD_DIR SOURCE_DIR}" && pwd)
if [[ $(id -u) -ne 0 ]]; then
    echo "package: installing a package needs root; skipped"
    exit 77
fi
for tool in cpack lintian apt-get dpkg-deb desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "package: $tool is missing (scripts/setup)" >&2; exit 1; }
done

apt=(apt-get -y -q -o DPkg::Lock::Timeout=600)
export DEBIAN_FRONTEND=noninteractive
# Written before the install with this run's process, removed after the purge.
marker=/var/lib/tidemark-package-test.installed

# What dpkg knows of tidemark before the test: nothing, or a package of the machine's own (its
# files, or its configuration files after a removal), or one a run of this test installed.
status=$(dpkg-query -W -f='${Status}' tidemark 2>/dev/null || true)
if [[ -n $status && $status != *" not-installed" ]]; then
    owner=$(cat "$marker" 2>/dev/null || true)
    if [[ -z $owner ]]; then
        version=$(dpkg-query -W -f='${Version}' tidemark 2>/dev/null || true)
        echo "package: tidemark $version is on this machine ($status) and this test did not" \
            "install it; it is left as it is, and the test is skipped"
        exit 77
    fi
    if kill -0 "$owner" 2>/dev/null; then
        echo "package: another run of this test (process $owner) has tidemark installed; skipped"
        exit 77
    fi
    # A run cut short left it: it goes first.
    "${apt[@]}" purge tidemark >/dev/null
    rm -f "$marker"
fi

work=$(mktemp -d)
installed=""
# A failure after the install takes the package this test installed off the machine again.
cleanup() {
    if [[ -n $installed ]]; then
        "${apt[@]}" purge tidemark >/dev/null 2>&1 && rm -f "$marker"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "package: $*" >&2
    exit 1
}

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/tidemark_*.deb)
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -q "^E: " "$work/lintian.log"; then fail "lintian reports errors"; fi

dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$' >"$work/files"

echo $$ >"$marker"
installed=yes
"${apt[@]}" install "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "apt-get install failed"; }
while read -r file; do
    [[ -e $file ]] || fail "$file was not installed"
done <"$work/files"
desktop-file-validate /usr/share/applications/com.tidemark.Tidemark.desktop
report=$(appstreamcli validate --no-net /usr/share/metainfo/com.tidemark.Tidemark.metainfo.xml 2>&1) ||
    { echo "$report" >&2; fail "the installed metainfo is not valid"; }
# The user's guide that Help opens, with the pictures it names beside it.
/usr/bin/python3 "$source/tests/docs/check_docs.py" guide /usr/share/doc/tidemark/guide.html ||
    fail "the installed guide lacks pictures it names"
"$source/tests/e2e/starts_and_quits.sh" /usr/bin/tidemark TERM ||
    fail "the installed program did not start and quit cleanly"

"${apt[@]}" purge tidemark >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "apt-get purge failed"; }
installed=""
rm -f "$marker"
while read -r file; do
    [[ ! -e $file ]] || fail "$file is left after removal"
done <"$work/files"
[[ ! -e /usr/share/doc/tidemark ]] || fail "/usr/share/doc/tidemark is left after removal"
dpkg-query -W tidemark >/dev/null 2>&1 && fail "dpkg still knows the package after the purge"
echo "package: $(basename "$deb") installs, starts and is removed without leftovers"
