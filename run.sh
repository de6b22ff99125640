#!/usr/bin/env bash
# Installs what is missing, builds Ringfolio (Release) and starts it on its default database.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh
exec ./build/src/app/ringfolio "$@"
