#!/usr/bin/env bash
# Installs what is missing, builds, and starts one program of the suite:
#   ./run.sh            Mirelda
#   ./run.sh race|data|sorvane
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
bash scripts/build.sh
prog=$(echo "${1:-mirelda}" | tr '[:upper:]' '[:lower:]')
case "$prog" in
  mirelda) exe=build/mirelda/mirelda ;;
  race) exe=build/race/race ;;
  data) exe=build/data/data ;;
  sorvane) exe=build/sorvane/sorvane ;;
  *) echo "usage: $0 [mirelda|race|data|sorvane]" >&2; exit 2 ;;
esac
[ -x "$exe" ] || { echo "$prog is not built yet" >&2; exit 1; }
exec "$exe"
