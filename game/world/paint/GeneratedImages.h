#pragma once
// The pictures made at level load instead of read from packs, both drawn through the shared scratch
// image and its pixel buffer: the three translucent half-ellipse shadows, and the six slanted light bands
// with the start places and drift speeds of three copies of each. Game thread only.
#include <cstdint>

namespace kelvra {

// Shadow image k is the left half of a 72 - 8k x 24 ellipse: black at alpha 0x88 inside, clear outside.
// Sizes from the program's values (kelvra_qvga's are half). OverlayImagesCreate is the level load's name.
void ShadowImagesCreate();
void OverlayImagesCreate();
void ShadowImagesClear();
// Bands i and i + 3 are a stripe of backgroundBandSizes[i] slanting 20 pixels over 90, white fading out
// downwards from alpha 196 (i) or 64 (i + 3). Copy j starts in the j-th third of the view; the speeds
// come from the shared generator. Nothing in a program without sky bands.
void ProceduralRgbImages();

} // namespace kelvra
