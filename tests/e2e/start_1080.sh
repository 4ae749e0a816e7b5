# The start checks on a 1920 x 1080 screen: the picture is scaled by 2 as on the default screen,
# but with bars on all four sides, so positions must come from the window's real geometry.
E2E_SCREEN=1920x1080x24
EXPECT_SCALE=2
source "$(dirname "$0")/start.sh"
