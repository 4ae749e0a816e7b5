#include "platform/DisplayLoss.h"

// The page is the display: it never goes away under the game.
void EndWhenTheDisplayGoes() {}

// No X requests to refuse.
void KeepRefusedRequestsHarmless() {}
