#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12. Safe to run again.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# SQLCipher 4.6 only exists in bookworm-backports (the default suite ships 3.4, whose
# file format we cannot use). Add that suite in a sources file of our own, pointing at
# the same mirror the machine already uses for bookworm, and leave the default suite alone.
BACKPORTS=/etc/apt/sources.list.d/corvane-backports.sources
if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  mirror=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk '$1 == "deb" && $3 ~ /^bookworm$/ {print $2; exit}' /etc/apt/sources.list)
  fi
  [ -n "$mirror" ] || { echo "install-deps: no Debian mirror found in the apt sources" >&2; exit 1; }
  $SUDO tee "$BACKPORTS" >/dev/null <<SRC
Types: deb
URIs: $mirror
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  NEED_UPDATE=1
fi

PKGS=(build-essential cmake pkg-config
      libwebkit2gtk-4.1-dev libgtk-3-dev libargon2-dev nlohmann-json3-dev
      libcurl4-openssl-dev libssl-dev libicu-dev libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth webkit2gtk-driver dbus dbus-x11 fonts-dejavu-core python3-aiosmtpd tzdata
      openssl)
BP_PKGS=(libsqlcipher-dev sqlcipher)

missing=()
for p in "${PKGS[@]}" "${BP_PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The backports SQLCipher must be 4.x; an older one from the default suite does not count.
if dpkg-query -W -f='${Version}' libsqlcipher-dev 2>/dev/null | grep -q '^3\.'; then
  missing+=(libsqlcipher-dev sqlcipher)
fi
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ] || [ -n "${NEED_UPDATE:-}" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${PKGS[@]}"
  $SUDO apt-get install -y -q --no-install-recommends -t bookworm-backports "${BP_PKGS[@]}"
  if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    $SUDO apt-get install -y -q --no-install-recommends nodejs npm
  fi
fi

# The page's packages, exactly as the lock file records them.
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -f "$here/ui/package-lock.json" ]; then
  stamp="$here/ui/node_modules/.corvane-lock-stamp"
  if [ ! -f "$stamp" ] || ! cmp -s "$here/ui/package-lock.json" "$stamp"; then
    (cd "$here/ui" && npm ci --no-audit --no-fund)
    cp "$here/ui/package-lock.json" "$stamp"
  fi
fi
