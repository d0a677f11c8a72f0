#!/usr/bin/env bash
# Writes into DIR a copy of the machine's ODBC settings with the PostgreSQL
# driver's logs off and prints DIR, for `export ODBCSYSINI=$(... DIR)`.
#
#   odbc-logs-off.sh DIR
#
# Debian's /etc/odbcinst.ini switches the driver's communication log on
# (CommLog=1): it then writes /tmp/psqlodbc_*.log for every process, whatever
# the connection string says. Prints nothing and exits 1 when the machine has
# no odbcinst.ini (the system's own settings are then used).
set -euo pipefail
dir=${1:?usage: odbc-logs-off.sh DIR}
[[ -f /etc/odbcinst.ini ]] || exit 1
mkdir -p "$dir"
sed 's/^\(CommLog\|Debug\)=.*/\1=0/' /etc/odbcinst.ini >"$dir/odbcinst.ini"
if [[ -f /etc/odbc.ini ]]; then cp /etc/odbc.ini "$dir/"; fi
printf '%s\n' "$dir"
