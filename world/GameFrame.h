#pragma once

// One whole frame: FrameUpdate, then the light is rebuilt by the persons' updates.
void GameFrame();
// The visible half: scene, scrolling, cursor, editing, selection, move orders, presentation.
void FrameUpdate();
