#pragma once
// java.util.Enumeration: the interface of the library's enumerators. An object that implements it
// carries this class as a base sub-object and answers its getInterface with that sub-object's address
// for the interface's class id; callers reach the operations through asEnumeration.
#include <cstdint>

#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class java_util_Enumeration {
  public:
    virtual int32_t hasMoreElements() = 0;
    virtual Object* nextElement() = 0;

  protected:
    // Enumerators are objects of the class model: never deleted through this interface.
    ~java_util_Enumeration() = default;
};

// The object's Enumeration sub-object, or null when the object is null or does not implement it.
inline java_util_Enumeration* asEnumeration(Object* object) {
    if (!object) return nullptr;
    return static_cast<java_util_Enumeration*>(
        object->getInterface(classTable().idOf(Cls::java_util_Enumeration)));
}

} // namespace kelvra
