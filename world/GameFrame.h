#pragma once

// One whole frame: FrameUpdate, then WorldStep.
void GameFrame();
// The world's half of a frame: the light is cleared and persons 1 to 3 update, each lighting
// its surroundings for the next scene before it steps. Also what headless runs and tests advance.
void WorldStep();
// The visible half: scene, scrolling, cursor, editing, selection, move orders, presentation.
void FrameUpdate();
// FrameUpdate after the scene is drawn: all but the scene.
void FrameOverScene();
