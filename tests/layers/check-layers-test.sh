#!/usr/bin/env bash
# scripts/check-layers on a small plug-in tree, one file added per case: a case that breaks a layer
# must fail naming the file and line, one that keeps to it must pass.
#   check-layers-test.sh CHECK QT_HEADERS
set -uo pipefail
check=$1 qt_headers=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# expected | file under plugin/ | its include line
cases=(
  "fail|EventDashboard/logical/Plan.cpp|#include \"EventDashboard/ui/EventDashboardDlg.h\""
  "fail|EventDashboard/logical/Plan.h|#include <QWidget>"
  "fail|EventDashboard/logical/Plan.h|#include <QtWidgets/QLabel>"
  "fail|EventDashboard/logical/Plan.h|  #  include \"Pelgast/DevicesDialog.h\""
  "fail|EventDashboard/catalogue/Rows.cpp|#include \"EventDashboard/logical/SetupParameters.h\""
  "fail|EventDashboard/catalogue/Rows.cpp|#include <QColor>"
  "fail|EventDashboard/ui/Panel.cpp|#include \"EventDashboardWid.h\""
  "fail|JSONStruct/HTTP/Msg.cpp|#include \"Mirsk/DataStatisticsComm.h\""
  "fail|EventDashboard/search/Plan.cpp|#include <string>"
  "pass|EventDashboard/logical/Plan.cpp|#include \"EventDashboard/catalogue/EventTypeCatalogue.h\""
  "pass|EventDashboard/logical/Plan.cpp|#include <QtConcurrent/QtConcurrentRun>"
  "pass|EventDashboard/logical/Plan.cpp|#include \"Trelvon/BARecords.h\""
  "pass|EventDashboard/ui/setup/Page.cpp|#include \"ui_Page.h\""
  "pass|EventDashboard/ui/setup/Page.cpp|#include <QWidget>"
  "pass|EventDashboardWid.cpp|#include \"EventDashboard/ui/EventDashboardDlg.h\""
)

failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r expected file line <<<"$entry"
  tree=$tmp/tree
  rm -rf "$tree"
  mkdir -p "$tree/plugin/EventDashboard/logical" "$(dirname "$tree/plugin/$file")"
  # A file that keeps to its layer, so that only the case's line can break the tree.
  printf '#pragma once\n#include <QString>\n#include "Vorlek/Error.h"\n' >"$tree/plugin/EventDashboard/logical/Good.h"
  printf '// a case\n#include <vector>\n%s\n' "$line" >"$tree/plugin/$file"
  out=$("$check" --qt-headers "$qt_headers" "$tree" 2>&1)
  rc=$?
  if [[ $expected == pass ]]; then
    if [[ $rc -ne 0 ]]; then
      echo "FAIL: $file with '$line' should pass; got $rc: $out"
      failed=1
    fi
  elif [[ $rc -ne 1 || $out != *"plugin/$file"* ]]; then
    echo "FAIL: $file with '$line' should fail naming it; got $rc: $out"
    failed=1
  elif [[ $file != EventDashboard/search/* && $out != *"plugin/$file:3:"* ]]; then
    echo "FAIL: $file with '$line' should name line 3; got: $out"
    failed=1
  fi
done
# Qt's header root missing is an error of its own, not a pass.
if "$check" --qt-headers "$tmp/none" "$tmp/tree" >/dev/null 2>&1; then
  echo "FAIL: a missing Qt header root passed"
  failed=1
fi
exit $failed
