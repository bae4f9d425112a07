#pragma once
// Stand-in until the hero lands: a hero that walks on keys 3 and 4 (and 10 and 12), jumps on keys 1 and 8,
// falls under the entities' gravity, is stopped by the solid tiles through the tile collision of the play
// update, and is painted with the sample hero sprite. When it drops below the map it is put at the
// checkpoint (when one is set) and the section restarts, as the hero's defeat does. The hero's other
// reactions do nothing yet. The real hero code replaces this file.
#include <cstdint>

namespace kelvra {

class cEntity;

// Walking speed and the upward speed of a jump, 24.8 per second; the fall speed is capped.
inline constexpr int32_t kHeroWalkSpeed = 160 << 8;
inline constexpr int32_t kHeroJumpSpeed = 560 << 8;
inline constexpr int32_t kHeroMaxFallSpeed = 900 << 8;

// The hero-progress statics the level start sets.
struct HeroProgress {
    int8_t carriedItemFlag = 0;
    // The sample hero sprite's load was tried (it is loaded once, on the hero's first paint).
    int8_t heroSpriteTried = 0;
};
HeroProgress& heroProgress();
void HeroProgressReset();

// The hero's box and paint join the entity types (the play state's registration runs it).
void HeroStandInInstall();
void StandInHeroUpdate(cEntity* hero);
void StandInHeroDraw(cEntity* hero);
void StandInHeroHitBoxCheck(cEntity* hero);
void Type90NearHeroUpdate();
// The sample hero sprite, loaded on first use (null when the data has none); the play-mode-1 hero wears
// it too.
class ASprite;
ASprite* StandInHeroSprite(cEntity* hero);
// The hero holds no level object and no anchor yet.
bool HeroHeldObjectIsKind10(const cEntity* hero);
int32_t HeroHeldAnchor(const cEntity* hero);

} // namespace kelvra
