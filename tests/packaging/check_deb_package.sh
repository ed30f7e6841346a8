#!/bin/sh
# Checks the Debian package's control fields and file list, then unpacks it
# into a scratch root for the checks of what it installs.
# Usage: check_deb_package.sh PACKAGE.deb VERSION EXPECTED_FILES ROOT
set -eu
export LC_ALL=C
deb=$1 version=$2 expected=$3 root=$4
fail() { echo "$deb: $*" >&2; exit 1; }

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = korvane ] || fail "package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "version is '$(field Version)', the project's is $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture is '$(field Architecture)'"
[ "$(field Section)" = sound ] || fail "section is '$(field Section)'"
# Computed from the binaries: the C and C++ runtimes and libsndfile.
depends=$(field Depends)
for library in libc6 libstdc++6 libsndfile1; do
  case ", $depends," in *", $library "*) ;; *) fail "depends '$depends' lack $library" ;; esac
done
[ -n "$(field Description | sed -n 2p)" ] || fail "has no long description"
# It installs nothing that needs a maintainer script.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "control archive holds $control"

rm -rf "$root"
mkdir -p "$root"
dpkg-deb --extract "$deb" "$root"
(cd "$root" && find . ! -type d | sed 's/^\.//' | sort) >"$root.files"
if ! sort "$expected" | cmp -s - "$root.files"; then
  echo "$deb: files expected (<) and packaged (>) differ:" >&2
  sort "$expected" | diff - "$root.files" >&2 || true
  exit 1
fi
changelog=$(gzip -dc "$root/usr/share/doc/korvane/changelog.gz" | sed -n '1s/^korvane (\([^)]*\)).*/\1/p')
[ "$changelog" = "$version" ] || fail "the changelog's newest entry is '$changelog', the project's version $version"
echo "$deb: $version, depends $depends; $(wc -l <"$root.files") files as expected"
