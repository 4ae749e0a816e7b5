// For now the game runs its world headless: it builds the world from Map.Dat beside the
// executable (or a random map) and reports where the persons stand after some frames.
#include <cstdio>
#include <exception>

#include "world/GameSystem.h"

int main() {
  try {
    CreateWorld();
    for (int frame = 0; frame < 600; ++frame) {
      GameSystem->Map->ClearLight();
      for (int n = 1; n <= 3; ++n) GameSystem->Persons[n]->Update();
    }
    for (int n = 1; n <= 3; ++n)
      std::printf("Person %d stands on (%d, %d)\n", n, GameSystem->Persons[n]->X, GameSystem->Persons[n]->Y);
    DestroyWorld();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
