#!/usr/bin/env bash
# The set-up's apt sources follow the Debian mirror the machine already uses.
set -euo pipefail
script="$1"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fails=0

# check NAME EXPECTED-URI EXPECTED-KEYRING: runs the script on $root/NAME and compares.
check() {
  local out uris keys
  out=$(bash "$script" "$root/$1" 2>/dev/null)
  uris=$(grep '^URIs:' <<<"$out" | sort -u)
  keys=$(grep '^Signed-By:' <<<"$out" | sort -u)
  if [ "$uris" != "URIs: $2" ] || [ "$keys" != "Signed-By: $3" ] ||
     ! grep -q '^Types: deb-src$' <<<"$out" || ! grep -q '^Suites: bookworm-backports$' <<<"$out"; then
    echo "FAIL $1: got"; echo "$out"; fails=$((fails + 1))
  fi
}
mk() { mkdir -p "$root/$1/sources.list.d"; cat > "$root/$1/$2"; }

deb_keys=/usr/share/keyrings/debian-archive-keyring.gpg

# deb822, with a disabled stanza, the security suite and our own old file around it.
mk a sources.list.d/debian.sources <<'SRC'
# a comment
Types: deb
URIs: http://disabled.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main

Types: deb deb-src
URIs: https://mirror.example/debian/ http://second.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
mk a sources.list.d/dpviewer.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
SRC
check a "https://mirror.example/debian/" "$deb_keys"

# One-line form with options and a keyring of its own; comments and deb-src lines ignored.
mk b sources.list <<'SRC'
# deb http://commented.example/debian bookworm main
deb-src http://src-only.example/debian bookworm main
deb http://security.example/debian-security bookworm-security main
deb [ arch=amd64 signed-by=/etc/apt/keys/local.gpg ] http://local.example:8080/debian bookworm main contrib
SRC
check b "http://local.example:8080/debian" "/etc/apt/keys/local.gpg"

# No Debian source at all: the public address.
mk c sources.list <<'SRC'
deb https://packages.example/apt stable main
SRC
check c "http://deb.debian.org/debian" "$deb_keys"

# The usual Debian sources give exactly the file earlier set-ups wrote, so it is not rewritten.
mk d sources.list.d/debian.sources <<'SRC'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
expected='Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
if [ "$(bash "$script" "$root/d")" != "$expected" ]; then
  echo "FAIL d: the usual sources change the file"; fails=$((fails + 1))
fi

exit $((fails > 0))
