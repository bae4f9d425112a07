#pragma once
// The sky bands: three copies of each generated band image at their drifting x, the upper bands (images
// 0-2) lifted by upperBandsOffset and shown only where the map's far layer leaves a gap, the lower ones
// (3-5) lifted by lowerBandsOffset. Game thread only; nothing is allocated.
namespace kelvra {

// Copies outer, images inner; only while backgroundGapVisible is set.
void BackgroundBandsTopDraw();
// Images outer, copies inner.
void BackgroundBandsDraw();

} // namespace kelvra
