#pragma once
// javax.microedition.midlet.MIDlet: the base of the game's MIDlet. Its constructor body reads the
// application properties from the resource "app.jad" (lines of "key: value") and keeps them for
// getAppProperty (a missing key: see there).
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

class String;
class java_util_Hashtable;

class javax_microedition_midlet_MIDlet : public Object {
  public:
    // The header constructor.
    javax_microedition_midlet_MIDlet()
        : javax_microedition_midlet_MIDlet(Cls::javax_microedition_midlet_MIDlet) {}

    // The constructor body: loads the properties (MidletPropertiesLoad) and makes this the MIDlet of
    // the run (midletInstance).
    void init();

    // ---- The table entries after Object's six, in this order; the game's MIDlet fills them ----
    virtual void startApp() {}
    virtual void pauseApp() {}
    virtual void destroyApp(int32_t) {}

    // The value stored for the key; for a key that is not there a new "PROPERTY VALUE EMPTY", or null in
    // the program whose variant says so (kelvra_qvga).
    String* getAppProperty(String* key);

    // The program ends: the main loop stops at its next pass.
    void notifyDestroyed();
    // Opens the URL in the browser; when the browser started, the program ends (exit code 0). Answers 0.
    int32_t platformRequest(String* url);

    java_util_Hashtable* properties = nullptr;

  protected:
    // For the game's MIDlet class, which has a class id of its own.
    explicit javax_microedition_midlet_MIDlet(Cls cls);
};

// What both property lookups answer for a missing key.
inline constexpr const char* kPropertyValueEmpty = "PROPERTY VALUE EMPTY";

// Fills the MIDlet's properties from "app.jad": a new table (11 buckets), then one entry per line that
// holds a ':' (the key before the first ':' of the line, the value after it, both trimmed; a '\r'
// before the line end dropped; a later duplicate wins). Lines without ':' are skipped; no "app.jad"
// leaves the table empty.
void MidletPropertiesLoad(javax_microedition_midlet_MIDlet* midlet);
// The whole text of the resource "app.jad" (bytes as ISO-8859-1), or null when there is none.
String* readAppJad();

} // namespace kelvra
