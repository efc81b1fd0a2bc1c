#!/usr/bin/env bash
# Installs the Debian packages named, asking apt only for those not installed yet (and running
# "apt-get update" only then); uses sudo when not run as root.
#   scripts/lib/install-packages.sh WHO PACKAGE...    (WHO names the caller in the message)
set -euo pipefail
who=$1
shift

missing=()
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "$who: installing ${missing[*]}" >&2
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
