#pragma once
// What the play-mode-0 update does around the hero besides moving it: the sideways contact with solid
// entities, the attach zones, and the particles of special tiles under the moving hero. Game thread only.

namespace kelvra {

void HeroContactPass();
void AttachZonesUpdate();
void MapVisibleRangeUpdate();
// A start-up sequence of calls that nothing in the game calls.
void PlayStartInit();

} // namespace kelvra
