#pragma once
// Velkaroth, the game's MIDlet: its first startApp builds the one game canvas and starts the game
// library's run loop, and every startApp resumes the canvas; pauseApp pauses it; destroyApp stops the
// game sounds and ends the run loop after its current frame.
#include <cstdint>

#include "classlib/midlet/MIDlet.h"

namespace kelvra {

class Velkaroth : public javax_microedition_midlet_MIDlet {
  public:
    // Registers the MIDlet's property table with the collector: only a plain MIDlet's constructor does.
    Velkaroth();
    // A new Velkaroth with its constructor run; null when the pool is full.
    static Velkaroth* create();

    void startApp() override;
    void pauseApp() override;
    void destroyApp(int32_t unconditional) override;
};

// For ProgramServices::createMidlet.
Object* createGameMidlet();
// The MIDlet of the run.
javax_microedition_midlet_MIDlet* MidletInstanceGet();
// Forgets the canvas (midletGame = null).
void MidletGameClear();

} // namespace kelvra
