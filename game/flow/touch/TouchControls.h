#pragma once
// The touch layer as the canvas calls it each frame: the softkey touch areas, the play states'
// on-screen controls, the touch buttons painted over the picture, and their sprite loaded at start-up.
// Stand-ins until the touch controls land: nothing is taken, painted or loaded.
namespace kelvra {

class javax_microedition_lcdui_Graphics;

// True when a touch on a softkey area was turned into its game key this frame.
bool SoftkeyTouchCheck();
void PlayTouchControls();
void TouchButtonsDraw(javax_microedition_lcdui_Graphics* g);
void StartupSpritesLoad();

} // namespace kelvra
