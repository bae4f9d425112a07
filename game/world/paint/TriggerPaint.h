#pragma once
// The painters of the trigger entries that stand for visible objects: restart points, barriers, landing
// platforms, entry zones and the hold target. They decide nothing about the triggers; they change only
// what is shown (sprite palettes, platform frame counters, a platform's return to rest at the end of its
// animation, and the hold target's world animation). Game thread only.
#include <cstdint>

namespace kelvra {

// Every entry filed around the view's centre, by kind code.
void TriggerObjectsDraw();
void TriggerKind1Draw(int32_t x, int32_t y, int32_t width, int32_t height, int32_t viewX, int32_t viewY);
void TriggerKind4Draw(int32_t x, int32_t y, int32_t width, int32_t height, int32_t viewX, int32_t viewY);
void TriggerKind20Draw(int32_t x, int32_t y, int32_t width, int32_t height, int32_t viewX, int32_t viewY);
void TriggerKindNeg20Draw(int32_t x, int32_t y, int32_t width, int32_t height, int32_t viewX, int32_t viewY);
void TriggerKind5Draw(int32_t entry, int32_t x, int32_t y);

} // namespace kelvra
