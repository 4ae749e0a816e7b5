#pragma once
// Which map a start plays and where Ctrl+S keeps it.
#include <string>

#include "platform/CommandLine.h"

struct TMapPlaces {
  std::string Play;       // the map file the world is made from
  bool PlayKept = false;  // a map the player kept: anything there but a whole map is damaged
  std::string Save;       // where Ctrl+S writes; empty when there is nowhere to write
};

// $XDG_DATA_HOME/velmora/Map.Dat, or ~/.local/share/velmora/Map.Dat when that is unset or not
// an absolute path; empty when no home folder can be found either.
std::string SavedMapPath();
// --map FILE plays FILE and saves to it; --shipped-map plays the shipped map for once and saves
// to the usual place; without either the saved map plays when there is one, else the shipped one.
TMapPlaces ChooseMapPlaces(const TStartOptions& options);
