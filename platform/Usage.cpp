/*
 * Builds the help text out of separately translated pieces and returns it for the caller to print.
 * The settings path is handed in, so the text can name the file in use.
 */
#include "platform/Usage.h"

#include "platform/Texts.h"

std::string UsageText(const std::string& settingsPath) {
  // The adjacent literals join into one id: changing a single character makes the catalog lookup
  // miss, and the English text shows instead.
  std::string text = Text(
      "Usage: velmora [--fullscreen | --window] [--map FILE | --shipped-map]\n"
      "       velmora --help | --version\n"
      "\n"
      "Velmora, a small isometric tile-map game.\n"
      "\n"
      "  --fullscreen     play full screen this time\n"
      "  --window         play in a window this time\n"
      "  --map FILE       play on the map in FILE, and save to it with Ctrl+S\n"
      "  --shipped-map    play on the map the game comes with this time\n"
      "  --help           show this text and end\n"
      "  --version        show the version and end\n"
      "\n"
      "Alt+Enter switches between full screen and a window at any time. The choice is\n"
      "remembered for the next start in $XDG_CONFIG_HOME/velmora/settings (by default\n"
      "~/.config/velmora/settings), a line fullscreen=yes or fullscreen=no; the command\n"
      "line comes before it.\n");
  // An empty path leaves the sentence out. The newline stays outside the id, which must match the
  // catalog exactly.
  if (!settingsPath.empty()) text += Text("Here that file is %s.", {settingsPath}) + "\n";
  text += Text(
      "\n"
      "Ctrl+S saves the map in $XDG_DATA_HOME/velmora/Map.Dat (by default\n"
      "~/.local/share/velmora/Map.Dat), and the next start plays it.\n"
      "F12 ends the game; Escape ends it when the selected person stands idle.\n"
      "Raising and lowering cells needs the numeric keypad. More in velmora(6).\n");
  return text;
}
