#!/usr/bin/env bash
# Opens an exported workbook in LibreOffice (headless) and checks what it reads:
# builds korvane_export_sample, lets it export the sales list d_sale, converts the
# workbook to CSV with `soffice --convert-to csv` and looks for the title, the
# totals line and the values the sample prints. Installs libreoffice-calc-nogui
# when LibreOffice is missing. Not part of ./scripts/test.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if ! command -v soffice >/dev/null 2>&1; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: libreoffice-calc-nogui"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends libreoffice-calc-nogui
fi

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target korvane_export_sample

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$root/build/tools/export_sample/korvane_export_sample" "$work/sample.xlsx" \
  >"$work/expected.txt"

# A profile of its own, so that a running LibreOffice or a first-start dialog
# cannot get in the way; 76 is the UTF-8 character set for the CSV filter.
soffice --headless --norestore -env:UserInstallation="file://$work/profile" \
  --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir "$work" "$work/sample.xlsx" \
  >"$work/soffice.log" 2>&1 || { cat "$work/soffice.log"; echo "LibreOffice could not open the workbook"; exit 1; }
if grep -qi "error" "$work/soffice.log"; then
  cat "$work/soffice.log"
  echo "LibreOffice complained while opening the workbook"
  exit 1
fi
[ -s "$work/sample.csv" ] || { cat "$work/soffice.log"; echo "no CSV was written"; exit 1; }

echo "--- the workbook as LibreOffice reads it"
cat "$work/sample.csv"
echo "---"
missing=0
while IFS= read -r text; do
  if ! grep -qF -- "$text" "$work/sample.csv"; then
    echo "missing: $text"
    missing=1
  fi
done <"$work/expected.txt"
if [ "$missing" -ne 0 ]; then
  exit 1
fi
echo "LibreOffice opened the exported workbook; title, totals and values are as written."
