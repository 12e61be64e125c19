#!/usr/bin/env bash
# The demo's update server: python3's http.server on 127.0.0.1 at a free port, serving a
# catalogue with firmware files and their descriptions, one release known only to the version
# table ("I"), and a newer version of the program (this Pylorn built one minor version up).
# The demo folder's Pylorn.ini gets its URL pointed at the server.
#
#   scripts/demo-server.sh start DEMO_DIR          prepare and start the server; prints its pid
#   scripts/demo-server.sh follow-update DEMO_DIR  after the program has ended: when it started a
#                                                  self-update, wait for it and for the new program
#
# Environment: PYLORN_BIN (default build/bin). Stop the server by killing the printed pid.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
bin=${PYLORN_BIN:-$repo/build/bin}

# Firmware on the server: file name, CSUM, type name, major, minor, availability, date, seed.
# Samples the demo folder already holds are copied from there; the others are made here.
releases=(
  "HC_AltAz_1_90       2F3A  Alt-Az      1  90  I  2022-11-03  0"
  "HC_AltAz_2_05       1A2B  Alt-Az      2  05  A  2023-04-12  0"
  "HC_AltAz_2_10       3C4D  Alt-Az      2  10  A  2023-09-28  0"
  "HC_AltAz_2_20       4D5E  Alt-Az      2  20  A  2024-05-02  21"
  "HC_Equatorial_4_06  5E6F  Equatorial  4  06  A  2023-06-15  0"
  "HC_Equatorial_4_10  9C0D  Equatorial  4  10  A  2024-06-20  22"
)

# The version the newer build says it is ("Pylorn 1.1.0" gives 1.1.0).
newer_version() {
  "$bin/Pylorn-next" --version | sed -n 's/^Pylorn //p'
}

make_files() {
  local demo=$1 served=$2 name csum type major minor availability date seed
  local lines=("Pylorn demo update catalogue")
  mkdir -p "$served"
  cp -f "$bin/Pylorn-next" "$served/Pylorn"
  lines+=("\$Pylorn,$(newer_version),$(stat -c %s "$served/Pylorn")")
  for release in "${releases[@]}"; do
    read -r name csum type major minor availability date seed <<<"$release"
    lines+=("@$name.bin,$date,1048576,$availability,$type,$csum,$major,$minor")
    [[ "$availability" == A ]] || continue
    if [[ "$seed" == 0 && -f "$demo/$name.bin" ]]; then
      cp -f "$demo/$name.bin" "$served/$name.bin"
    else
      "$bin/hcsim" --make-image "$served/$name.bin" --csum "$csum" --seed "$seed"
    fi
    lines+=("$type hand control firmware, version $major.$minor, released $date."
            "Served by the demo's update server. Release word (CSUM): $csum")
  done
  printf '%s\r\n' "${lines[@]}" >"$served/catalogue.txt"
}

# Serves `root` until killed; the port goes to `port_file` once the server listens. The program
# line leaves the catalogue once the program has been fetched, so the update is offered once.
run_server() {
  local root=$1 port_file=$2
  # exec: the server is this very process, so stopping the process stops the server.
  exec python3 - "$root" "$port_file" <<'PY'
import functools, os, sys
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

root, port_file = sys.argv[1], sys.argv[2]

class Handler(SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        super().do_GET()
        if self.path == "/updates/Pylorn":
            catalogue = os.path.join(root, "updates", "catalogue.txt")
            with open(catalogue, "rb") as f:
                lines = f.read().split(b"\r\n")
            with open(catalogue, "wb") as f:
                f.write(b"\r\n".join(l for l in lines if not l.startswith(b"$")))

server = ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=root))
server.daemon_threads = True
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
PY
}

# Points the settings' URL at `url`, keeping the other settings (lines end in CR LF).
set_url() {
  local ini=$1 url=$2
  python3 - "$ini" "$url" <<'PY'
import os, re, sys
ini, url = sys.argv[1], sys.argv[2]
lines = []
if os.path.exists(ini):
    with open(ini, "rb") as f:
        lines = f.read().decode("latin-1").replace("\r\n", "\n").split("\n")
lines = [l for l in lines if l and not re.match(r"\s*URL\s*=", l, re.IGNORECASE)]
if not any(l.strip().upper() == "[PYLORN]" for l in lines):
    lines.insert(0, "[PYLORN]")
at = next(i for i, l in enumerate(lines) if l.strip().upper() == "[PYLORN]") + 1
lines.insert(at, "   URL          = " + url)
with open(ini + ".tmp", "wb") as f:
    f.write("".join(l + "\r\n" for l in lines).encode("latin-1"))
os.rename(ini + ".tmp", ini)
PY
}

start() {
  local demo=$1 root="$1/update-server" port_file="$1/.update-server-port" pid
  rm -rf "$root" "$port_file"
  make_files "$demo" "$root/updates"
  run_server "$root" "$port_file" >/dev/null 2>&1 </dev/null &
  pid=$!
  for _ in $(seq 100); do
    [[ -f "$port_file" ]] && break
    sleep 0.05
  done
  [[ -f "$port_file" ]] || { kill "$pid" 2>/dev/null; echo "demo: the update server did not start" >&2; exit 1; }
  set_url "$demo/Pylorn.ini" "127.0.0.1:$(cat "$port_file")/updates/catalogue.txt"
  echo "demo: update server on http://127.0.0.1:$(cat "$port_file")/updates/catalogue.txt" >&2
  echo "$pid"
}

# The process running the file `program`, if any.
program_pid() {
  local program exe
  program=$(readlink -f "$1")
  for exe in /proc/[0-9]*/exe; do
    if [[ "$(readlink "$exe" 2>/dev/null)" == "$program" ]]; then
      exe=${exe#/proc/}
      echo "${exe%/exe}"
      return
    fi
  done
}

# When the program ended by starting its update script: wait (bounded) for the script to
# replace the files and start the new program, then stay with that program until it ends too.
# A program that simply ended costs half a second of looking.
follow_update() {
  local demo=$1 pid
  while :; do
    for _ in $(seq 600); do
      [[ -f "$demo/WebUpdate.sh" ]] || break
      sleep 0.1
    done
    pid=""
    for _ in $(seq 5); do
      pid=$(program_pid "$demo/Pylorn")
      [[ -n "$pid" ]] && break
      sleep 0.1
    done
    [[ -n "$pid" ]] || return 0
    echo "demo: the updated program runs as process $pid" >&2
    while kill -0 "$pid" 2>/dev/null; do sleep 1; done
  done
}

case "${1:-}" in
  start) start "$2" ;;
  follow-update) follow_update "$2" ;;
  *) echo "usage: $0 start DEMO_DIR | follow-update DEMO_DIR" >&2; exit 2 ;;
esac
