#pragma once
// Where the first-frames scene puts its layers and its hero in frame k. The scene and the test that
// rebuilds its pictures from the data sources share these, so both agree on what frame k shows.
#include <algorithm>
#include <cstdint>

namespace kelvra::scene {

inline constexpr int32_t kTileSize = 32;
// The library's layer slots the scene uses: a ring-buffered, wrapping background under the play map.
inline constexpr int32_t kBackgroundLayer = 1;
inline constexpr int32_t kPlayLayer = 3;
// Pixels per frame of the play map's camera.
inline constexpr int32_t kCameraSpeed = 4;
// Frames each of the hero's two poses shows.
inline constexpr int32_t kPoseFrames = 6;
// Play-map rows below the hero's feet (the ground).
inline constexpr int32_t kGroundRows = 2;

// Frames before the camera first turns round: soon, so that a short run sees the hero turn.
inline constexpr int32_t kFirstTurn = 30;

// The play map's camera x: between 0 and `range` and back, kCameraSpeed pixels a frame, starting
// kFirstTurn frames before the right end.
constexpr int32_t cameraX(int32_t k, int32_t range) {
    if (range <= 0) return 0;
    const int64_t start = std::max<int64_t>(0, range - static_cast<int64_t>(kFirstTurn) * kCameraSpeed);
    const int64_t p = (start + static_cast<int64_t>(k) * kCameraSpeed) % (2 * static_cast<int64_t>(range));
    return static_cast<int32_t>(p <= range ? p : 2 * static_cast<int64_t>(range) - p);
}
// Whether the camera moves left in frame k (the hero then faces left).
constexpr bool movingLeft(int32_t k, int32_t range) {
    return cameraX(k + 1, range) < cameraX(k, range);
}
// The background drifts right at half the camera's speed plus one pixel a frame, and up three pixels a
// frame: both of its axes wrap, the vertical one through negative positions.
constexpr int32_t backgroundX(int32_t k, int32_t range) {
    return cameraX(k, range) / 2 + k;
}
constexpr int32_t backgroundY(int32_t k) {
    return -3 * k;
}
constexpr int32_t heroFrame(int32_t k) {
    return k / kPoseFrames % 2;
}

} // namespace kelvra::scene
