#!/usr/bin/env bash
# Prints the apt sources the set-up adds (Debian source packages and bookworm-backports) for the
# Debian mirror this machine already uses, so that a machine set up with another mirror keeps it.
# The mirror is the first enabled "deb ... bookworm" entry in the one-line lists or the deb822
# .sources files under the apt directory (default /etc/apt); our own file is never read.
set -euo pipefail

apt_dir="${1:-/etc/apt}"
own="dpviewer.sources"
default_keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# One-line form: deb [options] URI suite components. Prints "URI keyring" (keyring may be empty).
from_list() {
  awk '{ sub(/#.*/, "") }
    $1 == "deb" {
      i = 2; keyring = ""
      if ($i ~ /^\[/) {
        for (; i <= NF; i++) {
          if (match($i, /signed-by=[^] ]+/)) keyring = substr($i, RSTART + 10, RLENGTH - 10)
          if ($i ~ /\]$/) break
        }
        i++
      }
      if (i + 1 <= NF && $(i + 1) == "bookworm") { print $i, keyring; exit }
    }' "$1"
}

# deb822 form: stanzas of "Field: value" lines separated by blank lines.
from_sources() {
  awk 'function flush() {
      if (!done && (" " types " ") ~ / deb / && enabled != "no" && (" " suites " ") ~ / bookworm / && uris != "") {
        split(uris, u, " "); print u[1], keyring; done = 1
      }
      types = suites = uris = enabled = keyring = ""
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[A-Za-z-]+:/ {
      key = tolower(substr($0, 1, index($0, ":") - 1))
      val = substr($0, index($0, ":") + 1); gsub(/^[ \t]+|[ \t]+$/, "", val)
      if (key == "types") types = val
      else if (key == "uris") uris = val
      else if (key == "suites") suites = val
      else if (key == "enabled") enabled = tolower(val)
      else if (key == "signed-by" && val ~ /^\//) keyring = val
    }
    END { flush() }' "$1"
}

found=""
for f in "$apt_dir/sources.list" "$apt_dir"/sources.list.d/*.list "$apt_dir"/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  [ "$(basename "$f")" = "$own" ] && continue
  case "$f" in
    *.sources) found=$(from_sources "$f") ;;
    *) found=$(from_list "$f") ;;
  esac
  [ -n "$found" ] && break
done

read -r mirror keyring <<<"$found" || true
if [ -z "${mirror:-}" ]; then
  echo "apt-sources: no Debian bookworm source found under $apt_dir; using deb.debian.org" >&2
  mirror=http://deb.debian.org/debian
fi
keyring="${keyring:-$default_keyring}"

cat <<SRC
Types: deb-src
URIs: $mirror
Suites: bookworm
Components: main
Signed-By: $keyring

Types: deb
URIs: $mirror
Suites: bookworm-backports
Components: main
Signed-By: $keyring
SRC
