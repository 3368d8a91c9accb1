#!/usr/bin/env bash
# Writes the winget and Scoop manifests of a release zip from the zip itself:
# the version from its name, the program and the license from its entries,
# the checksum from its bytes. The download address is the releases address,
# a slash and the zip's name; the home page is the page about the program.
# scripts/release.sh runs it.
#
#   scripts/write-manifests.sh <Brindlewright-VERSION-win32.zip> <releases address> <home page> <dist folder>
set -euo pipefail
zip=$1
releases_url=$2
homepage=$3
dist=$4

file=$(basename "$zip")
version=$(sed -n 's/^Brindlewright-\(.*\)-win32\.zip$/\1/p' <<<"$file")
[ -n "$version" ] || { echo "write-manifests: $file is not named Brindlewright-VERSION-win32.zip" >&2; exit 1; }
# The command is the console program: a prompt waits for it and takes its
# exit code, which it does not for the window program.
program=$(unzip -Z1 "$zip" | grep -x '[^/]*\.com')
license=$(unzip -p "$zip" LICENSE.txt | tr -d '\r' | sed -n '1s/ License$//p')
copyright=$(unzip -p "$zip" LICENSE.txt | tr -d '\r' | grep -m1 '^Copyright')
hash=$(sha256sum "$zip" | cut -d' ' -f1)
url="$releases_url/$file"
id=Brindlewright.Brindlewright
summary="Writes HTML reference pages from the documentation tags in C and C++ source comments."

echo "Manifests of $file: version $version, $program, sha256 $hash"
mkdir -p "$dist/winget" "$dist/scoop"

# winget, in the three files that its community repository takes.
cat >"$dist/winget/$id.yaml" <<YAML
# yaml-language-server: \$schema=https://aka.ms/winget-manifest.version.1.6.0.schema.json
PackageIdentifier: $id
PackageVersion: $version
DefaultLocale: en-US
ManifestType: version
ManifestVersion: 1.6.0
YAML
cat >"$dist/winget/$id.installer.yaml" <<YAML
# yaml-language-server: \$schema=https://aka.ms/winget-manifest.installer.1.6.0.schema.json
PackageIdentifier: $id
PackageVersion: $version
InstallerType: zip
NestedInstallerType: portable
NestedInstallerFiles:
- RelativeFilePath: $program
  PortableCommandAlias: brindlewright
Installers:
- Architecture: x86
  InstallerUrl: $url
  InstallerSha256: ${hash^^}
ManifestType: installer
ManifestVersion: 1.6.0
YAML
cat >"$dist/winget/$id.locale.en-US.yaml" <<YAML
# yaml-language-server: \$schema=https://aka.ms/winget-manifest.defaultLocale.1.6.0.schema.json
PackageIdentifier: $id
PackageVersion: $version
PackageLocale: en-US
Publisher: the Brindlewright authors
PackageName: Brindlewright
PackageUrl: $homepage
License: $license
Copyright: $copyright
ShortDescription: $summary
ManifestType: defaultLocale
ManifestVersion: 1.6.0
YAML

cat >"$dist/scoop/brindlewright.json" <<JSON
{
    "version": "$version",
    "description": "$summary",
    "homepage": "$homepage",
    "license": "$license",
    "url": "$url",
    "hash": "$hash",
    "bin": [["$program", "brindlewright"]]
}
JSON
