#pragma once
// java.lang.Thread and the natives behind it. A Thread object maps one to one onto a platform thread
// from start until its run returns; while registered in the thread table it is alive, and the
// objects its thread holds on its stack survive collections.
#include <cstdint>

#include "runtime/lang/Runnable.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class java_lang_Thread : public Object, public java_lang_Runnable {
  public:
    // Both constructors: priority becomes the creating thread's (5 on a thread the runtime does not
    // know) and target is stored; target may be null.
    java_lang_Thread();
    explicit java_lang_Thread(Object* target);

    // A new Thread from the object pool; null when the pool cannot supply it.
    static java_lang_Thread* create(Object* target = nullptr);

    // "Thread[" hash code "," priority "]" from the string pool.
    String* toString() override;
    // The Runnable sub-object for interface 43.
    void* getInterface(int32_t interfaceClassId) override;

    // Registers the Thread and starts its platform thread (ThreadStart); answers the slot index, or -1
    // when it cannot be started. Starting a Thread that is already registered starts nothing, also when
    // two threads start it at once.
    virtual int32_t start();
    virtual int32_t getPriority();

    // Runs target's run when target is set; otherwise nothing. Subclasses replace it.
    void run() override;

    // p outside 1 to 10 throws IllegalArgumentException; otherwise it is stored and passed to the
    // platform thread when the Thread is registered.
    void setPriority(int32_t p);
    // Returns when the Thread is no longer registered, blocked meanwhile in a safe region (a collection
    // does not wait for the joiner); at once for the current thread and for a Thread never started.
    void join();

    // Natives.
    // The calling thread's Thread, or null on a thread the runtime does not know.
    static java_lang_Thread* currentThread();
    // Sleeps; stops first for a running collection. A negative time counts as 0.
    static void sleep(int64_t milliseconds);
    static void yield();
    static int32_t activeCount();
    static int32_t isAlive(java_lang_Thread* thread);
    // -1 for a Thread that is not registered; 0 when the platform rejects the level (priority 10);
    // 1 when the level was applied.
    static int32_t setPriorityNative(java_lang_Thread* thread, int32_t priority);
    // 0: this runtime never runs on a Pocket PC.
    static int32_t isPocketPC();

    int32_t priority = 0;
    Object* target = nullptr;

  protected:
    // For subclasses with a class id of their own.
    java_lang_Thread(Cls cls, Object* target);
};

// ThreadStart: the native behind start. The one-thread program starts nothing: it prints
// "WARNING: multithread not supported" and answers 0.
int32_t ThreadStart(java_lang_Thread* thread);

// The one-thread program's frame step: the shell pumps the window's messages (key handlers run here,
// between frames), then sleeps. Thread.sleep(ms) runs it with ms, Thread.yield with 5, and isAlive
// answers 1 for any Thread. Without a step installed (tests, before the window exists) it only
// sleeps. Null takes the step away.
using FrameStep = void (*)(uint32_t milliseconds);
void setFrameStep(FrameStep step);
constexpr uint32_t kYieldStepMs = 5;

// The platform level for a Thread priority (1 lowest .. 10 highest); -1 for 10, which the platform
// rejects.
constexpr int32_t platformPriorityOf(int32_t priority) {
    return 9 - priority < 7 ? 9 - priority : 7;
}

// The shell's start and end of the GUI thread: registers the calling thread in slot 0 with a Thread
// object that is never collected (null when the object pool cannot supply it), and frees the slot.
java_lang_Thread* registerGuiThread();
void unregisterGuiThread();

} // namespace kelvra
