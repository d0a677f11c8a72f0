#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests.
#
#   pg-test-server.sh start [ENVFILE]   initdb into a new temporary folder, start
#                                       on a free port of 127.0.0.1; prints the
#                                       connection details as export lines (for
#                                       eval) and writes them to ENVFILE if given
#   pg-test-server.sh stop [ENVFILE]    stops the server and removes its folder
#   pg-test-server.sh pause [ENVFILE]   stops the server, keeps its data
#   pg-test-server.sh resume [ENVFILE]  starts a paused server again, same port
#
# Without ENVFILE, stop/pause/resume take HELMSOR_TEST_PG_DIR from the
# environment. The server listens on 127.0.0.1 only, its socket lives in its
# own folder. Logins: helmsor_test (trust, owner of database helmsor_test),
# helmsor_pw (password, for the wrong-password cases), helmsor_admin (socket
# only). As root the server runs as the unprivileged user helmsor-test.
set -euo pipefail

pgbin=${HELMSOR_PG_BIN:-}
if [[ -z "$pgbin" ]]; then
  pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
fi
[[ -x "$pgbin/initdb" ]] || { echo "pg-test-server: no PostgreSQL server binaries found" >&2; exit 1; }

run_user=""
if [[ $(id -u) -eq 0 ]]; then
  run_user=helmsor-test
  if ! id "$run_user" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$run_user"
  fi
fi

as_server() {
  if [[ -n "$run_user" ]]; then runuser -u "$run_user" -- "$@"; else "$@"; fi
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Reads HELMSOR_TEST_PG_DIR from an env file or the environment; refuses any
# folder this script did not create.
server_dir() {
  local dir=${HELMSOR_TEST_PG_DIR:-}
  if [[ -n "${1:-}" ]]; then
    [[ -s "$1" ]] || { echo "pg-test-server: $1 holds no server details" >&2; exit 1; }
    dir=$(sed -n "s/^export HELMSOR_TEST_PG_DIR='\(.*\)'$/\1/p" "$1")
  fi
  [[ -n "$dir" && -f "$dir/.helmsor-pg-test" ]] || { echo "pg-test-server: no test server folder '$dir'" >&2; exit 1; }
  printf '%s' "$dir"
}

start() {
  local envfile=${1:-}
  local dir port password
  dir=$(mktemp -d "${TMPDIR:-/tmp}/helmsor-pg.XXXXXX")
  touch "$dir/.helmsor-pg-test"
  [[ -z "$run_user" ]] || chown "$run_user" "$dir"
  chmod 700 "$dir"
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')

  as_server "$pgbin/initdb" -D "$dir/data" -U helmsor_admin -A trust -E UTF8 --locale=C \
    --no-instructions >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }
  as_server tee "$dir/data/pg_hba.conf" >/dev/null <<EOF
local all helmsor_admin trust
host all helmsor_test 127.0.0.1/32 trust
host all helmsor_pw 127.0.0.1/32 scram-sha-256
EOF

  # HELMSOR_PG_DURABLE=1 (the benchmark's choice): every commit reaches the
  # disk, as on a production server; tests run faster without.
  local durable=off
  [[ ${HELMSOR_PG_DURABLE:-0} == 1 ]] && durable=on
  local tries=0
  while :; do
    port=$((20000 + RANDOM % 40000))
    port_in_use "$port" && continue
    as_server tee "$dir/data/postgresql.auto.conf" >/dev/null <<EOF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
max_connections = 300
fsync = $durable
synchronous_commit = $durable
full_page_writes = $durable
EOF
    if as_server "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null; then
      break
    fi
    tries=$((tries + 1))
    if [[ $tries -ge 5 ]]; then
      cat "$dir/server.log" >&2 || true
      rm -rf "$dir"
      exit 1
    fi
  done

  as_server "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U helmsor_admin -d postgres >/dev/null <<EOF
CREATE ROLE helmsor_test LOGIN CREATEDB;
CREATE ROLE helmsor_pw LOGIN PASSWORD '$password';
CREATE DATABASE helmsor_test OWNER helmsor_test;
GRANT ALL ON DATABASE helmsor_test TO helmsor_pw;
EOF

  local details
  details=$(cat <<EOF
export HELMSOR_TEST_PG_DIR='$dir'
export HELMSOR_TEST_PG_HOST='127.0.0.1'
export HELMSOR_TEST_PG_PORT='$port'
export HELMSOR_TEST_PG_USER='helmsor_test'
export HELMSOR_TEST_PG_DATABASE='helmsor_test'
export HELMSOR_TEST_PG_DRIVER='${HELMSOR_TEST_PG_DRIVER:-PostgreSQL Unicode}'
export HELMSOR_TEST_PG_PW_USER='helmsor_pw'
export HELMSOR_TEST_PG_PASSWORD='$password'
EOF
)
  printf '%s\n' "$details" >"$dir/env"
  chmod 644 "$dir/env"
  [[ -z "$envfile" ]] || printf '%s\n' "$details" >"$envfile"
  printf '%s\n' "$details"
}

stop() {
  local dir
  dir=$(server_dir "${1:-}")
  as_server "$pgbin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}

pause() {
  local dir
  dir=$(server_dir "${1:-}")
  as_server "$pgbin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
}

resume() {
  local dir
  dir=$(server_dir "${1:-}")
  as_server "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null
}

case "${1:-}" in
  start | stop | pause | resume) cmd=$1; shift; "$cmd" "$@" ;;
  *) echo "usage: $0 start|stop|pause|resume [ENVFILE]" >&2; exit 64 ;;
esac
