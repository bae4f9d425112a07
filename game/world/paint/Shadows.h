#pragma once
// The ground shadows: each half of an entity's shadow looks down its own map column, within one view
// height, for the first cell with a surface and draws a piece of a shadow image shaped to it (level,
// three slices along a slope, or two along a step). Deeper ground takes a smaller image. Screen
// coordinates; the pieces go through ZRLib::drawRegionClipped on the current graphics. Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

enum class ShadowHalf : int32_t { kLeft = 0, kRight = 1 };

// x the entity's centre and y its feet, in map pixels.
void HeroShadowDraw(int32_t x, int32_t y, cEntity* entity);
void HeroShadowHalfDraw(int32_t x, int32_t columnX, int32_t y, cEntity* entity, ShadowHalf half);
// a: the surface's depth below the top of its cell; d: that cell's top below the feet (0 or less at the
// feet's row); b: the rise of a slope over the half shadow.
void ShadowFlatDraw(int32_t a, int32_t d, int32_t x, int32_t y, int32_t half, int32_t grounded);
void ShadowSlopeDraw(int32_t a, int32_t b, int32_t d, int32_t x, int32_t y, int32_t half, int32_t direction,
                     int32_t grounded);
void ShadowStepDraw(int32_t a, int32_t b, int32_t d, int32_t x, int32_t y, int32_t half, int32_t direction,
                    int32_t grounded);

} // namespace kelvra
