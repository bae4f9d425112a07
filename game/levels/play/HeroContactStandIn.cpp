// Until the hero's contact pass is built: it does nothing.
#include "game/levels/play/HeroContact.h"

namespace kelvra {

void HeroContactPass() {}
void AttachZonesUpdate() {}
void MapVisibleRangeUpdate() {}
void PlayStartInit() {}

} // namespace kelvra
