#pragma once
// Every text the game shows or prints goes through here, keyed by its id as it stands in the
// code, so that the player's language can replace it.
const char* Text(const char* id);
