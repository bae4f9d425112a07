// Until the sequence interpreter is built: no sequence steps and nothing is painted.
#include "game/levels/script/Sequences.h"

namespace kelvra {

void CutsceneStep() {}
void SequenceTracksRun(int32_t) {}
void CutsceneDraw(javax_microedition_lcdui_Graphics*) {}
void ObjectiveAnimPlayersSetup() {}
void EventPlayersDraw() {}

} // namespace kelvra

namespace kelvra {

SequenceStatics& sequences() {
    static SequenceStatics statics;
    return statics;
}
void SequencesReset() {
    sequences() = SequenceStatics{};
}

} // namespace kelvra
