#!/usr/bin/env bash
# libcurl stays inside Mirsk: no public header of Mirsk (host/Mirsk/*.h) includes it, and nothing
# outside host/Mirsk includes Mirsk's private headers (host/Mirsk/private/). Prints each breach as
# file:line and exits 1.
#   check-mirsk-headers.sh ROOT
set -uo pipefail
root=$1
cd "$root" || exit 2
failed=0
while IFS= read -r hit; do
  echo "$hit: a public Mirsk header includes libcurl (keep it in host/Mirsk/private/)"
  failed=1
done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]curl/' host/Mirsk/*.h)
# Nor names a libcurl type in code (comments may speak of them).
for header in host/Mirsk/*.h; do
  while IFS= read -r hit; do
    echo "$header:$hit: a public Mirsk header names a libcurl type"
    failed=1
  done < <(sed 's|//.*||' "$header" | grep -nE '\b(CURL|CURLM|CURLSH|CURLcode|CURLMcode|curl_[a-z_]+)\b')
done
while IFS= read -r hit; do
  echo "$hit: Mirsk's private headers are for Mirsk's own sources"
  failed=1
done < <(grep -rnE --include='*.h' --include='*.cpp' \
           '^[[:space:]]*#[[:space:]]*include[[:space:]]*"Mirsk/private/' \
           host plugin client tests bench devicesim 2>/dev/null | grep -v '^host/Mirsk/')
exit $failed
