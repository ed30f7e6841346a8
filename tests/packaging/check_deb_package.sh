#!/bin/sh
# Checks the Debian package's control fields and file list, then unpacks it
# into a scratch root for the checks of what it installs.
# Usage: check_deb_package.sh PACKAGE.deb VERSION ARCHITECTURE EXPECTED_FILES VST3_ARCH ROOT
# (EXPECTED_FILES names the VST3 library's folder @VST3_ARCH@, e.g. x86_64-linux)
set -eu
export LC_ALL=C
deb=$1 version=$2 architecture=$3 expected=$4 vst3_arch=$5 root=$6
fail() { echo "$deb: $*" >&2; exit 1; }

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = korvane ] || fail "package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "version is '$(field Version)', the project's is $version"
[ "$(field Architecture)" = "$architecture" ] || fail "architecture is '$(field Architecture)', not $architecture"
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
sed "s|@VST3_ARCH@|$vst3_arch|" "$expected" | sort >"$root.expected"
if ! cmp -s "$root.expected" "$root.files"; then
  echo "$deb: files expected (<) and packaged (>) differ:" >&2
  diff "$root.expected" "$root.files" >&2 || true
  exit 1
fi
changelog=$(gzip -dc "$root/usr/share/doc/korvane/changelog.gz" | sed -n '1s/^korvane (\([^)]*\)).*/\1/p')
[ "$changelog" = "$version" ] || fail "the changelog's newest entry is '$changelog', the project's version $version"
echo "$deb: $version, depends $depends; $(wc -l <"$root.files") files as expected"
