#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Ringfolio need.
# Safe to run again: packages already present are skipped, and apt is only asked when
# something is missing.
set -euo pipefail

packages=(
  # Toolchain
  build-essential cmake ninja-build pkg-config
  # Qt: core, SQL, network, Quick with the Material controls, PDF viewer, charts, camera
  qt6-base-dev qt6-declarative-dev qt6-tools-dev-tools qml6-module-qtquick qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtquick-layouts qml6-module-qtquick-shapes qml6-module-qtqml-workerscript
  qml6-module-qtqml-models qml6-module-qt-labs-platform qml6-module-qt-labs-folderlistmodel
  qt6-pdf-dev qml6-module-qtquick-pdf qt6-charts-dev qml6-module-qtcharts
  qt6-multimedia-dev qml6-module-qtmultimedia qml6-module-qttest libqt6sql6-sqlite
  qt6-translations-l10n qt6-qpa-plugins
  # Password in the system keyring
  qtkeychain-qt6-dev
  # Coroutines on Qt's event loop
  qcoro-qt6-dev
  # Result sheets: PDF text, zlib streams; backups: ZIP; JSON with key order
  libpoppler-cpp-dev zlib1g-dev libzip-dev nlohmann-json3-dev libsqlite3-dev
  # QR codes
  libzxing-dev
  # Scoring-server simulator
  libcpp-httplib-dev libssl-dev
  # Tests and benchmarks: peers (sqlite3; pdftotext, pdftoppm and pdfunite of poppler-utils), headless X,
  # a keyring daemon
  libbenchmark-dev sqlite3 poppler-utils xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools
  # Fonts for rendered screens
  fonts-dejavu-core fonts-material-design-icons-iconfont
  # Checks of the desktop entry and the AppStream metadata
  desktop-file-utils appstream
  # Fuzzing (built only on request)
  clang libclang-rt-dev
)

# The run-time packages (QML modules, plugins, translations, fonts), shared with the Debian package.
while read -r p; do
  case "$p" in ''|'#'*) ;; *) packages+=("$p") ;; esac
done < "$(dirname "$0")/runtime-packages.txt"

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
