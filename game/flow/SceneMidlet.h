#pragma once
// The MIDlet the programs run until the game's own exists: it keeps the game MIDlet's contract (the
// first startApp makes the canvas, starts the game's sound and the library's run loop; every startApp
// resumes; destroyApp stops the sounds and ends the loop), and its canvas draws a scene from the data
// set: a wrapping background and a play map as tile layers, and a walking hero sprite, scrolling on
// its own.
#include <cstdint>

#include "classlib/midlet/MIDlet.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

class ASprite;

class SceneCanvas : public ZRLib {
  public:
    SceneCanvas();
    // One frame of the scene; the first one loads it.
    void update(Graphics* g) override;

    // The scene's own frame number, 0 in the first frame.
    int32_t frame = 0;
    // 0 before the first frame, 1 once loaded, -1 when the data could not be loaded.
    int32_t loaded = 0;
    ASprite* tiles = nullptr;
    ASprite* hero = nullptr;
    // The camera's range over the play map, and the row of the hero's feet, in pixels.
    int32_t cameraRange = 0;
    int32_t groundY = 0;

  private:
    bool load();
};

class SceneMidlet : public javax_microedition_midlet_MIDlet {
  public:
    SceneMidlet();
    // A new SceneMidlet with its constructor run; null when the pool is full.
    static SceneMidlet* create();

    void startApp() override;
    void pauseApp() override {}
    void destroyApp(int32_t unconditional) override;

    SceneCanvas* canvas = nullptr;
};

// For ProgramServices::createMidlet.
Object* createSceneMidlet();

} // namespace kelvra
