#pragma once
// Time as the runtime sees it: a millisecond tick, sleeping and the wall clock.
//
// The tick the game reads can be a fixed frame clock (KELVRA_FRAME_MS, for scripted headless runs): it
// then advances by exactly its step each time a frame is presented and stands still between frames,
// so a script keyed to frame numbers gives the same game at any machine load. Sleeping, time-outs and
// the collector's interval stay on the real tick: they measure the machine, and a wait on a clock that
// stands still would never end.
#include <cstdint>
#include <string>

namespace kelvra::host {

// Milliseconds since an arbitrary start; wraps like the device's 32-bit tick. The game's clock: the
// fixed frame clock when one is set, else the real tick.
uint32_t tickCount();
// The machine's own millisecond tick, which follows real time whether or not a frame clock is set.
uint32_t realTickCount();
void sleepMs(uint32_t milliseconds);

// The wall-clock time: milliseconds since 1970-01-01T00:00 UTC.
int64_t wallClockMillis();

// The largest frame step taken: the game's own frame time goes no higher.
inline constexpr uint32_t kMaxFrameClockStep = 1000;
// Where a fixed frame clock starts, the same in every run so that seeds taken from it repeat.
inline constexpr uint32_t kFrameClockStart = 0x00100000;

// Sets the fixed frame clock to `stepMs` per presented frame, starting at kFrameClockStart; 0 puts the
// tick back on the real clock. Setting the step already in force changes nothing.
void setFrameClock(uint32_t stepMs);
// The step in force; 0 when the tick follows the real clock.
uint32_t frameClockStep();
// One frame was presented: a fixed frame clock moves on by its step.
void frameClockPresented();

// Reads KELVRA_FRAME_MS: unset or empty leaves the clock as it is; a whole number from 1 to
// kMaxFrameClockStep sets the frame clock to it. Anything else is refused: false, with `error` saying
// what was wrong.
bool frameClockFromEnvironment(std::string& error);

} // namespace kelvra::host
