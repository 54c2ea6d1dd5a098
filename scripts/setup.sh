#!/usr/bin/env bash
# Installs everything the viewer needs to build, run and test on Debian 12.
# Safe to run again: every step checks before it changes anything.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

DEPS_DIR="${DPVIEWER_DEPS_DIR:-/opt/dpviewer-deps}"

# Source packages (for Dear ImGui) and backports (for a lavapipe with descriptor indexing), from
# the Debian mirror the machine already uses; rewritten when that mirror changes.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src_list=/etc/apt/sources.list.d/dpviewer.sources
wanted="$(bash "$here/apt-sources.sh")"
if [ ! -f "$src_list" ] || [ "$(cat "$src_list")" != "$wanted" ]; then
  printf '%s\n' "$wanted" | $SUDO tee "$src_list" >/dev/null
  $SUDO rm -f "$DEPS_DIR/.apt-updated"
fi

$SUDO mkdir -p "$DEPS_DIR"
if [ ! -f "$DEPS_DIR/.apt-updated" ]; then
  $SUDO apt-get update -q
  $SUDO touch "$DEPS_DIR/.apt-updated"
fi

packages=(
  build-essential g++ cmake ninja-build pkg-config ccache dpkg-dev patch
  libvulkan-dev vulkan-validationlayers vulkan-tools glslc
  libglfw3-dev libx11-dev libxcb1-dev libstb-dev libjpeg62-turbo-dev libspng-dev libfast-float-dev libglm-dev
  zlib1g-dev libzip-dev libcgal-dev libgmp-dev libmpfr-dev libsystemd-dev
  fonts-open-sans fonts-dejavu-core fonts-dejavu-extra
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth xdotool xclip x11-utils imagemagick python3-xlib
  dbus dbus-daemon dbus-x11 python3-dbusmock python3 locales
  libxkbcommon-dev xsunpinyin
  python3-gi gir1.2-gtk-4.0 gir1.2-gtk-3.0 python3-pyqt5 openbox
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Mesa from backports: bookworm's own lavapipe lacks descriptor indexing.
mesa_ver=$(dpkg-query -W -f='${Version}' mesa-vulkan-drivers 2>/dev/null || true)
case "$mesa_ver" in
  2[5-9].*|[3-9][0-9].*) ;;
  *) $SUDO apt-get install -y -q --no-install-recommends -t bookworm-backports mesa-vulkan-drivers ;;
esac

# Dear ImGui is built from Debian's source with our own config (32-bit indices, 24-byte vertex).
if ! ls -d "$DEPS_DIR"/imgui-*/imgui.cpp >/dev/null 2>&1; then
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get source -q imgui)
  src=$(find "$tmp" -maxdepth 1 -mindepth 1 -type d -name 'imgui-*' | head -n1)
  $SUDO rm -rf "$DEPS_DIR/$(basename "$src")"
  $SUDO mv "$src" "$DEPS_DIR/"
  rm -rf "$tmp"
fi
ln -sfn "$(ls -d "$DEPS_DIR"/imgui-*/ | head -n1)" "$DEPS_DIR/imgui"
echo "setup: done"
