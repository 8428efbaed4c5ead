#!/bin/sh
# Starts the Veskar client in the user's run folder, where it keeps user.ini, conf.ini, log.txt
# and the photos of a verification. The folder is $VESKAR_RUN_DIR, else ~/.local/share/veskar;
# a first start copies the installed conf.ini into it.
set -e
prefix=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
run=${VESKAR_RUN_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/veskar}
mkdir -p "$run"
cd "$run"
[ -e conf.ini ] || cp "$prefix/share/veskar/conf.ini" conf.ini
exec "$prefix/lib/veskar/veskar" "$@"
