# The same placement checks on a 1280 x 960 screen.
E2E_SCREEN=1280x960x24
source "$(dirname "$0")/place.sh"
