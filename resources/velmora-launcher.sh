#!/bin/sh
# Starts the installed game from its data folder, where it finds Walk.Wav beside itself.
here=$(dirname "$(readlink -f "$0")")
cd "$here/../share/velmora" && exec ./velmora "$@"
