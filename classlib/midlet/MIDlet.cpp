/*
 * Loads the application's properties into a table of Strings and answers lookups from it, and
 * passes the end of the program and URL requests on to the platform shell. init must run before
 * lookups can find anything: it parses the text of "app.jad" line by line and then publishes the
 * MIDlet as the running instance. A failure while loading ends the parse but keeps the entries
 * stored so far.
 */
#include "classlib/midlet/MIDlet.h"

#include "classlib/io/FileNatives.h"
#include "classlib/io/InputStream.h"
#include "classlib/util/Hashtable.h"
#include "classlib/vm/StaticClass.h"
#include "runtime/lang/String.h"
#include "runtime/platform/ProcessShell.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

// The trimmed text from begin up to end.
String* trimmedPart(String* text, int32_t begin, int32_t end) {
    String* part = text->substring(begin, end);
    return part ? part->trim() : nullptr;
}

} // namespace

javax_microedition_midlet_MIDlet::javax_microedition_midlet_MIDlet(Cls cls) : Object(cls) {
    // Only for a plain MIDlet: the game's MIDlet registers its own complete list.
    void* const fields[] = {&properties};
    registerReferenceFieldsOf(Cls::javax_microedition_midlet_MIDlet, this, fields, 1);
}

void javax_microedition_midlet_MIDlet::init() {
    // Loading comes first, so the instance is published with its properties already in place.
    MidletPropertiesLoad(this);
    getStaticClass().midlet.midletInstance = this;
}

String* javax_microedition_midlet_MIDlet::getAppProperty(String* key) {
    // A table that could not be made counts as one without the key. The cast below relies on
    // MidletPropertiesLoad storing Strings only.
    if (properties) {
        Object* value = properties->get(key);
        if (exceptionPending(0)) return nullptr;
        if (value) return static_cast<String*>(value);
    }
    if (currentVariant().missingPropertyIsNull) return nullptr;
    return String::initFromCString(kPropertyValueEmpty);
}

void javax_microedition_midlet_MIDlet::notifyDestroyed() {
    kelvra::notifyDestroyed();
}

int32_t javax_microedition_midlet_MIDlet::platformRequest(String* url) {
    if (!url) return 0;
    return kelvra::platformRequest(std::u16string_view(url->chars(), static_cast<size_t>(url->length())));
}

String* readAppJad() {
    String* name = String::initFromCString("app.jad");
    if (!name) return nullptr;
    ByteArray* bytes = readAllBytes(getResourceAsStream(name));
    if (!bytes) return nullptr;
    return String::create(bytes);
}

void MidletPropertiesLoad(javax_microedition_midlet_MIDlet* midlet) {
    midlet->properties = java_util_Hashtable::create();
    if (!midlet->properties) return;
    String* text = readAppJad();
    if (exceptionPending(0) || !text) return;
    const int32_t length = text->length();
    int32_t pos = 0;
    while (pos < length) {
        int32_t eol = text->indexOf(u'\n', pos);
        // A last line without a newline runs to the end of the text; pos then becomes length + 1
        // and the loop ends.
        if (eol < 0) eol = length;
        // The ':' is looked for within the line only: a line without one (a blank line too) is skipped
        // rather than taking its key from the lines after it.
        int32_t colon = text->indexOf(u':', pos);
        if (colon >= 0 && colon < eol) {
            int32_t end = eol;
            // For "key: v\r\n" the colon is at 3 and eol at 7, so end drops to 6 and the value is
            // " v" before trimming. The first test keeps end from falling below colon + 1 when the
            // value is empty.
            if (end > colon + 1 && text->charAt(end - 1) == u'\r') --end;
            String* key = trimmedPart(text, pos, colon);
            String* value = trimmedPart(text, colon + 1, end);
            if (!key || !value) return;
            midlet->properties->put(key, value);
            if (exceptionPending(0)) return;
        }
        pos = eol + 1;
    }
}

} // namespace kelvra
