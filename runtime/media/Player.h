#pragma once
// The media interfaces the players implement: Player (with Controllable before it), VolumeControl, and
// TempoControl (with RateControl before it). An object that implements one carries the class as a base
// sub-object and answers its getInterface with that sub-object's address for the interface's class
// id; callers reach the operations through the as... helpers below, so any player kind (the wave
// players here, or another program's own) serves the same callers.
#include <cstdint>

#include "runtime/vm/Array.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class String;

class javax_microedition_media_Controllable {
  public:
    // The object that implements the named control, or null.
    virtual Object* getControl(String* name) = 0;
    virtual ObjectArray* getControls() = 0;

  protected:
    ~javax_microedition_media_Controllable() = default;
};

// The Player table: getControl and getControls come first, as Controllable's.
class javax_microedition_media_Player : public javax_microedition_media_Controllable {
  public:
    static constexpr int32_t CLOSED = 0;
    static constexpr int32_t UNREALIZED = 100;
    static constexpr int32_t REALIZED = 200;
    static constexpr int32_t PREFETCHED = 300;
    static constexpr int32_t STARTED = 400;

    virtual void realize() = 0;
    virtual void prefetch() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void deallocate() = 0;
    virtual void close() = 0;
    virtual int64_t setMediaTime(int64_t now) = 0;
    virtual int64_t getMediaTime() = 0;
    virtual int32_t getState() = 0;
    virtual int64_t getDuration() = 0;
    virtual String* getContentType() = 0;
    virtual void setLoopCount(int32_t count) = 0;

  protected:
    ~javax_microedition_media_Player() = default;
};

class javax_microedition_media_control_VolumeControl {
  public:
    virtual int32_t getLevel() = 0;
    virtual int32_t isMuted() = 0;
    virtual int32_t setLevel(int32_t level) = 0;
    virtual void setMute(int32_t mute) = 0;

  protected:
    ~javax_microedition_media_control_VolumeControl() = default;
};

// Rates in milli-percent (100000 is normal speed).
class javax_microedition_media_control_RateControl {
  public:
    virtual int32_t getMinRate() = 0;
    virtual int32_t getMaxRate() = 0;
    virtual int32_t getRate() = 0;
    virtual int32_t setRate(int32_t rate) = 0;

  protected:
    ~javax_microedition_media_control_RateControl() = default;
};

// The TempoControl table: RateControl's four operations come first.
class javax_microedition_media_control_TempoControl : public javax_microedition_media_control_RateControl {
  public:
    virtual int32_t setTempo(int32_t tempo) = 0;
    virtual int32_t getTempo() = 0;

  protected:
    ~javax_microedition_media_control_TempoControl() = default;
};

// The object's sub-object for each interface, or null when the object is null or lacks it.
template <class Interface> Interface* asInterface(Object* object, Cls cls) {
    if (!object) return nullptr;
    return static_cast<Interface*>(object->getInterface(classTable().idOf(cls)));
}
inline javax_microedition_media_Player* asPlayer(Object* object) {
    return asInterface<javax_microedition_media_Player>(object, Cls::javax_microedition_media_Player);
}
inline javax_microedition_media_Controllable* asControllable(Object* object) {
    return asInterface<javax_microedition_media_Controllable>(object,
                                                              Cls::javax_microedition_media_Controllable);
}
inline javax_microedition_media_control_VolumeControl* asVolumeControl(Object* object) {
    return asInterface<javax_microedition_media_control_VolumeControl>(
        object, Cls::javax_microedition_media_control_VolumeControl);
}
inline javax_microedition_media_control_RateControl* asRateControl(Object* object) {
    return asInterface<javax_microedition_media_control_RateControl>(
        object, Cls::javax_microedition_media_control_RateControl);
}
inline javax_microedition_media_control_TempoControl* asTempoControl(Object* object) {
    return asInterface<javax_microedition_media_control_TempoControl>(
        object, Cls::javax_microedition_media_control_TempoControl);
}

} // namespace kelvra
