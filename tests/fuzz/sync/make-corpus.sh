#!/usr/bin/env bash
# Remakes the multistatus seed corpus (tests/fuzz/corpus/multistatus) from a real Radicale's
# answers to the requests the sync sends: discovery's PROPFINDs (the root, the principal, the
# calendar home), the ETag listing, sync-collection reports with no token, a current one and an
# unknown one, and calendar-multiget of resources that are there and one that is gone. The
# server is started here on a free loopback port with its own storage and user. The hand-made
# odd bodies are in tests/fuzz/corpus/multistatus/odd-*, committed as they are. Needs the Debian
# packages radicale and curl; CI does not run this, it uses the committed corpus.
# usage: tests/fuzz/sync/make-corpus.sh [OUTPUT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../corpus/multistatus}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
server=
trap '[[ -n $server ]] && kill "$server"; rm -rf "$work"' EXIT

for tool in curl /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "make-corpus: $tool is not installed" >&2; exit 2; }
done

echo 'ann:pw' >"$work/htpasswd"
: >"$work/config"
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/python3 -m radicale --config "$work/config" --server-hosts "127.0.0.1:$port" \
  --storage-filesystem-folder "$work/storage" --auth-type htpasswd \
  --auth-htpasswd-filename "$work/htpasswd" --auth-htpasswd-encryption plain \
  --rights-type owner_only --logging-level warning >"$work/log" 2>&1 &
server=$!
base=http://127.0.0.1:$port
for _ in $(seq 100); do
  curl -s -o /dev/null "$base/" && break
  sleep 0.1
done

# dav METHOD PATH DEPTH [BODY]: the answer's body on stdout.
dav() {
  curl -s -u ann:pw -X "$1" -H "Depth: $3" -H 'Content-Type: application/xml; charset=utf-8' \
    --data-binary "${4:-}" "$base$2"
}
put() {
  curl -s -o /dev/null -u ann:pw -X PUT -H 'Content-Type: text/calendar; charset=utf-8' \
    --data-binary @- "$base$1"
}

discovery='<?xml version="1.0" encoding="utf-8"?>
<d:propfind xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:prop><d:resourcetype/><d:displayname/><d:current-user-principal/><c:calendar-home-set/><c:supported-calendar-component-set/></d:prop></d:propfind>'
etags='<?xml version="1.0" encoding="utf-8"?>
<d:propfind xmlns:d="DAV:"><d:prop><d:getetag/><d:resourcetype/></d:prop></d:propfind>'
report() {
  printf '<?xml version="1.0" encoding="utf-8"?>\n<d:sync-collection xmlns:d="DAV:"><d:sync-token>%s</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>' "$1"
}
multiget() {
  printf '<?xml version="1.0" encoding="utf-8"?>\n<c:calendar-multiget xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:prop><d:getetag/><c:calendar-data/></d:prop>'
  for href in "$@"; do printf '<d:href>%s</d:href>' "$href"; done
  printf '</c:calendar-multiget>'
}

dav MKCALENDAR /ann/tasks/ 0 >/dev/null
dav MKCALENDAR /ann/other/ 0 >/dev/null
put /ann/tasks/weekly.ics <<'EOF'
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//make-corpus//EN
BEGIN:VEVENT
UID:weekly@make-corpus
DTSTAMP:20261219T120000Z
DTSTART;VALUE=DATE:20261221
DTEND;VALUE=DATE:20261222
RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20271220
SUMMARY:Stand-up & <review>
DESCRIPTION:First line\nSecond line with ünïcödé and a tab\tthere
END:VEVENT
END:VCALENDAR
EOF
once='BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//make-corpus//EN
BEGIN:VEVENT
UID:once@make-corpus
DTSTAMP:20261219T120000Z
DTSTART;VALUE=DATE:20261224
SUMMARY:Once
X-TALLOWIN-TICKS:20261224
END:VEVENT
END:VCALENDAR'
put '/ann/tasks/a%20space%20%C3%A9.ics' <<<"$once"
put /ann/tasks/todo.ics <<'EOF'
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//make-corpus//EN
BEGIN:VTODO
UID:todo@make-corpus
DTSTAMP:20261219T120000Z
SUMMARY:A to-do we cannot map
END:VTODO
END:VCALENDAR
EOF

dav PROPFIND / 0 "$discovery" >"$out/radicale-propfind-root"
dav PROPFIND /ann/ 0 "$discovery" >"$out/radicale-propfind-principal"
dav PROPFIND /ann/ 1 "$discovery" >"$out/radicale-propfind-home"
dav PROPFIND /ann/tasks/ 1 "$etags" >"$out/radicale-propfind-etags"
dav REPORT /ann/tasks/ 0 "$(report '')" >"$out/radicale-sync-first"
token=$(sed -n 's:.*<sync-token>\([^<]*\)</sync-token>.*:\1:p' "$out/radicale-sync-first")
curl -s -o /dev/null -u ann:pw -X DELETE "$base/ann/tasks/todo.ics"
sed -e 's/SUMMARY:Once/SUMMARY:Once changed/' -e '/X-TALLOWIN-TICKS/d' <<<"$once" \
  | put '/ann/tasks/a%20space%20%C3%A9.ics'
dav REPORT /ann/tasks/ 0 "$(report "$token")" >"$out/radicale-sync-changes"
dav REPORT /ann/tasks/ 0 "$(report 'http://radicale.org/ns/sync/unknown')" >"$out/radicale-sync-bad-token"
dav REPORT /ann/tasks/ 1 "$(multiget /ann/tasks/weekly.ics '/ann/tasks/a%20space%20%C3%A9.ics' /ann/tasks/todo.ics)" \
  >"$out/radicale-multiget"
dav PROPFIND /ann/nothing/ 1 "$etags" >"$out/radicale-propfind-missing"
ls -l "$out"
