#pragma once
// Scripted sequences and cutscenes: the sequence interpreter stepped once per play frame (and repeatedly
// while a skip runs), the ten sequence players, and the cutscene overlay. Game thread only.
#include <cstdint>

namespace kelvra {

class javax_microedition_lcdui_Graphics;

void CutsceneStep();
void SequenceTracksRun(int32_t s);
void CutsceneDraw(javax_microedition_lcdui_Graphics* g);
void ObjectiveAnimPlayersSetup();
void EventPlayersDraw();

} // namespace kelvra
