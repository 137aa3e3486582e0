#!/usr/bin/env bash
# scripts/serve-site marks a file named by its content to be kept for a year, and nothing else: not
# the page nor its worker, which keep their addresses, however the request escapes their names,
# and not an error, which a browser would otherwise keep in place of the file. A 304 carries the
# mark of its 200: a cache takes the 304's in place of the one it stored.
set -euo pipefail
site=$(mktemp -d)
server=
trap '[ -z "$server" ] || kill "$server" 2>/dev/null; rm -rf "$site"' EXIT
echo page >"$site/index.html"
echo worker >"$site/sw.js"
echo script >"$site/page.0123456789abcdef.js"
"$(dirname "$0")/../scripts/serve-site" "$site" >"$site/.address" 2>/dev/null &
server=$!
for _ in $(seq 100); do
    grep -q http "$site/.address" && break
    sleep 0.1
done
url=$(grep -o 'http://[^ ]*' "$site/.address") || { echo "FAIL: the server never said where"; exit 1; }

# Each address, and the status and Cache-Control it must be answered with.
python3 - "$url" <<'PY'
import sys, urllib.error, urllib.request
url = sys.argv[1]
year = "public, max-age=31536000, immutable"
expected = [("", 200, "no-cache"), ("index.html", 200, "no-cache"), ("sw.js", 200, "no-cache"),
            ("index%2ehtml", 200, "no-cache"), ("sw%2Ejs", 200, "no-cache"),
            ("page.0123456789abcdef.js", 200, year), ("page.fedcba9876543210.js", 404, "no-cache")]
failed = False

def fetch(path, headers={}):
    try:
        return urllib.request.urlopen(urllib.request.Request(url + path, headers=headers))
    except urllib.error.HTTPError as error:
        return error

def check(path, status, cache, response):
    global failed
    seen = (response.status, response.headers.get("Cache-Control"))
    if seen != (status, cache):
        print(f"FAIL: /{path}: {seen}, not {(status, cache)}")
        failed = True

for path, status, cache in expected:
    check(path, status, cache, fetch(path))
# Asked again whether it changed, a file answers 304 with the mark of its 200.
for path, status, cache in expected:
    if status == 200 and path:
        since = fetch(path).headers["Last-Modified"]
        check(path + " (if modified since)", 304, cache, fetch(path, {"If-Modified-Since": since}))
if failed:
    sys.exit(1)
print("served with the right Cache-Control:", ", ".join("/" + path for path, _, _ in expected))
PY
