#pragma once
// Play mode 1 (game state 21): a level whose camera scrolls up by itself. The entry starts the first
// section on a real start (not when coming back from the pause or a popup answer); one frame runs in a
// fixed order and takes the level end only on a frame where frameCycleTime restarts; the scene is painted
// in passes 1 to 4 by the play-mode-1 painter bits, with the wrapping background strip, the back- and
// front-layer entities by draw scale and a translucent flash. Mode1SectionReset starts or restarts a
// section once per clearing of sectionReady.
//
// The calls that only this mode makes go through mode1PlayCalls(); the ones both play states make go
// through playCalls() (PlayState.h), so tests record a frame of either mode the same way. Game thread
// only.
#include <cstdint>

namespace kelvra {

class cEntity;
class cGame;
class javax_microedition_lcdui_Graphics;

inline constexpr int32_t kMode1ScenePasses = 5;
// Where the two columns of the background strip stand.
inline constexpr int32_t kMode1StripLeftX = 182, kMode1StripRightX = 475;
// The level whose map repeats at its top: it skips passes 2 and 4 and places layer 3 on its wrap.
inline constexpr int32_t kMode1EndlessLevel = 6;
// The endless level starts with the program's objective question (TextIds::objectiveQuestion); its answer
// sets controlOption.
inline constexpr int32_t kHeroStateRespawn = 34;
inline constexpr int32_t kMoverEffectStart = 40;
// From the hero's animation 6 on the type-57 contact is not tested.
inline constexpr int32_t kHeroContactLastAnim = 5;
inline constexpr int32_t kMode1ContactType = 57;
inline constexpr int32_t kMode1ContactDamage = 9999;

struct Mode1PlayCalls {
    void (*entitiesUpdateAll)() = nullptr;
    void (*heroUpdate)(cEntity* hero) = nullptr;
    void (*tileHazardCheck)(cEntity* hero) = nullptr;
    void (*triggerCheck)() = nullptr;
    void (*sectionReset)() = nullptr;
    // The type-57 contact: the mover's box from its frame, the hero's damage, the mover's path step.
    void (*entityRectUpdate)(cEntity* entity) = nullptr;
    void (*heroDamage)(cEntity* hero, int32_t amount) = nullptr;
    void (*moverDestroy)(cEntity* entity) = nullptr;
    // The painters.
    void (*entitiesDrawBackLayer)(int32_t pass) = nullptr;
    void (*entitiesDrawFrontLayer)(int32_t pass) = nullptr;
    void (*stripFrameDraw)(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y) = nullptr;
    void (*onScreenMoversDestroy)() = nullptr;
    // Play mode 1's ambient effects, in the programs that have them.
    void (*ambientEffectSpawn)() = nullptr;
};

Mode1PlayCalls& mode1PlayCalls();
// Every call back to the game's own routine.
void Mode1PlayCallsReset();

void State21Play(cGame* game, int32_t message);
void Mode1PlayStateUpdate();
void Mode1PlayStateDraw();
// Starts or restarts the section when sectionReady is clear; nothing otherwise.
void Mode1SectionReset();
// Every pool entity but the hero, in pool order: waiting type-46 movers start when the view reaches them.
void Mode1EntitiesUpdateAll();
// Every pool entity but the hero of draw scale 100 or less (none included), and those above 100 but of
// type 48.
void EntitiesDrawBackLayer(int32_t pass);
void EntitiesDrawFrontLayer(int32_t pass);
// kelvra_qvga's records have no depth: the back layer paints every entity but the hero, the front layer
// every one but the hero and type 48, so most are painted in both.
void EntitiesDrawBackLayerQvga(int32_t pass);
void EntitiesDrawFrontLayerQvga(int32_t pass);
// Where map layer 3 is shown while the endless level's camera rests at the top: the same wrap position
// the hazard test of the tiles uses.
int32_t Mode1EndlessMapY();

// Registers state 21.
void Mode1PlayStateRegister();

} // namespace kelvra
