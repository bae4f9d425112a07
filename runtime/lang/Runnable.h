#pragma once
// java.lang.Runnable: an object that implements it carries this class as a base sub-object and
// answers its getInterface with that sub-object's address for the interface's class id; callers reach
// run through asRunnable.
#include <cstdint>

#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class java_lang_Runnable {
  public:
    virtual void run() = 0;

  protected:
    // Runnables are objects of the class model: never deleted through this interface.
    ~java_lang_Runnable() = default;
};

// The object's Runnable sub-object, or null when the object is null or does not implement it.
inline java_lang_Runnable* asRunnable(Object* object) {
    if (!object) return nullptr;
    return static_cast<java_lang_Runnable*>(object->getInterface(classTable().idOf(Cls::java_lang_Runnable)));
}

} // namespace kelvra
