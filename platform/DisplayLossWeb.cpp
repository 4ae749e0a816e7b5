#include "platform/DisplayLoss.h"

// The page is the display: it never goes away under the game.
void EndWhenTheDisplayGoes() {}

// Nor does it refuse the box's requests.
void KeepRefusedRequestsHarmless() {}
