#!/bin/sh
# Brings the host's language files up to date with the texts of the plug-in, the host's visual
# libraries and the client (lupdate keeps existing translations; new texts come in unfinished).
set -eu
top=$(cd "$(dirname "$0")/../../.." && pwd)
cd "$top"
for ts in host/resources/i18n/*.ts; do
  lupdate -no-obsolete -locations none -I plugin -I host \
    plugin host/Drumvel host/Mirsk host/Pelgast host/TarnelGUIToolkit host/Zentora client -ts "$ts"
done
