#pragma once
// The MIDlet host: one per run. It owns the memory pools, the object manager and (through the program's
// services) the static block, holds the running MIDlet, the current Displayable and the screen Image and
// Graphics, and drives the MIDlet's lifecycle. Its five references are collector roots.
//
// Threads: start-up, close, pause, resume and the key, pointer and notify forwarding run on the GUI
// thread; paintCurrent runs on whichever thread repaints (the game thread for every frame).
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/platform/Program.h"

namespace kelvra {

class Object;
class ObjectManager;
class javax_microedition_lcdui_Displayable;
class javax_microedition_lcdui_Canvas;
class javax_microedition_lcdui_Graphics;
class javax_microedition_lcdui_Image;

class Application {
  public:
    explicit Application(ProgramServices services);
    // Closes what close has not.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The pools, the object manager and the static block, then the static initialisers. False (with the
    // reason) when the static initialiser stops start-up; close still releases what was made.
    bool init(std::string& why);
    // Keeps the screen Image and makes the Graphics that draws into it.
    bool createScreenGraphics(javax_microedition_lcdui_Image* screenImage);
    // Creates the game's MIDlet and runs its startApp on this thread. False when no MIDlet was made.
    bool startApp();
    // Destroys the MIDlet, ends the library's threads and frees everything init made. Between the two,
    // otherThreadsEnded (when given) lets the game's threads finish; when it answers false the pools
    // are not freed, since a thread still uses them, but the Application's roots are withdrawn all the
    // same (the Application is deleted next, and that thread may still collect). A second call
    // releases nothing twice.
    void close(const std::function<bool()>& otherThreadsEnded = {});
    // Tells the MIDlet it is destroyed (destroyApp(1)), or reports that there is none.
    void destoryMIDlet();

    // The MIDlet's pause and resume: pauseApp + hideNotify, startApp + showNotify. A pause while paused
    // and a resume while not paused do nothing; without a MIDlet or a current Displayable neither
    // happens.
    void pause();
    void resume();
    bool paused() const { return m_paused; }

    // Paints the current Displayable into the screen Image, then collects: kelvra_vga after every
    // paint (throttled; forced when a collection was requested), kelvra_qvga after every second paint
    // (flags 1, or 5 when requested). The request is cleared on every paint.
    void paintCurrent();
    // Asks the next paint's collection to run (the collection-request byte).
    void requestCollection() { m_collectionRequested = 1; }
    bool collectionRequested() const { return m_collectionRequested != 0; }
    // Paints since the last collection (kelvra_qvga).
    int32_t paintedFrameCount() const { return m_paintedFrameCount; }

    // Forwarding to the current Displayable when it is a Canvas; nothing otherwise.
    void keyPressed(int32_t code);
    void keyReleased(int32_t code);
    void pointerPressed(int32_t x, int32_t y);
    void pointerReleased(int32_t x, int32_t y);
    void pointerDragged(int32_t x, int32_t y);
    void showNotify();
    void hideNotify();
    // The MIDlet's own startApp and pauseApp, without touching the paused flag (focus changes).
    void midletStartApp();
    void midletPauseApp();

    Object* midlet() const { return m_midlet; }
    javax_microedition_lcdui_Displayable* current() const { return m_current.load(); }
    // Display.setCurrent: no showNotify, hideNotify or repaint.
    void setCurrent(javax_microedition_lcdui_Displayable* displayable) { m_current.store(displayable); }
    javax_microedition_lcdui_Image* screenImage() const { return m_screenImage; }
    javax_microedition_lcdui_Graphics* screenGraphics() const { return m_screenGraphics; }
    ObjectManager* objectManager() const { return m_objects; }

  private:
    javax_microedition_lcdui_Canvas* currentCanvas() const;
    void removeRoots();
    void collectAfterPaint();

    ProgramServices m_services;
    // The collector's roots.
    Object* m_midlet = nullptr;
    std::atomic<javax_microedition_lcdui_Displayable*> m_current{nullptr};
    javax_microedition_lcdui_Image* m_screenImage = nullptr;
    javax_microedition_lcdui_Graphics* m_screenGraphics = nullptr;
    Object* m_conversionBuffer = nullptr;

    ObjectManager* m_objects = nullptr;
    bool m_poolsCreated = false;
    bool m_staticsMade = false;
    int32_t m_rootHandle = -1;
    bool m_paused = false;
    uint8_t m_collectionRequested = 0;
    int32_t m_paintedFrameCount = 0;
};

// The running Application (the VM context's), or null before start-up and after shut-down.
Application* getApplication();

// The calendar time in whole seconds since 1970-01-01 UTC, times 1000 (the Date and Calendar clock).
int64_t wallClockMillis();

} // namespace kelvra
