/*
 * Builds the class tables of the two programs from the Cls list and a short set of superclass
 * rules. buildEntries walks the Cls values in order, drops those the chosen program lacks and
 * pairs the rest with a superclass, so the position of an entry is its class id. The two accessors
 * do this on their first call and keep the result in function statics, which lets ClassTable hold
 * a reference to the layout instead of a copy. The name array is expanded from the same list, so
 * clsName can index it by Cls value.
 */
#include "runtime/vm/ClassLayout.h"

#include <array>
#include <vector>

namespace kelvra {

namespace {

constexpr const char* kClsNames[] = {
#define KELVRA_CLASS_NAME(name) #name,
    KELVRA_CLASSES(KELVRA_CLASS_NAME)
#undef KELVRA_CLASS_NAME
};
// Compares lengths only: it catches an enumerator added before Count outside the shared list,
// which would shift the names against the values.
static_assert(std::size(kClsNames) == kClsCount);

// Superclasses other than Object, as kelvra_vga declares them. kelvra_qvga differs only where its
// own table says so (cGame extends the Canvas directly there).
struct SuperRule {
    Cls super;
    // An initializer_list only refers to its elements. They last here because the rules are
    // initialised at namespace scope, which gives the backing arrays the lifetime of kSuperRules.
    std::initializer_list<Cls> classes;
};

// Each rule is one step up, and longer chains come from following several:
// ArrayIndexOutOfBoundsException, IndexOutOfBoundsException, RuntimeException, Exception,
// Throwable, Object. A class belongs in one rule at most, since the first match wins. The rules
// must not form a cycle, because isSubclassOf climbs until it finds its target or runs out of
// superclasses.
const SuperRule kSuperRules[] = {
    {Cls::java_io_InputStream,
     {Cls::java_io_ByteArrayInputStream, Cls::java_io_DataInputStream,
      Cls::javax_microedition_io_ResourceInputStream}},
    {Cls::java_io_OutputStream,
     {Cls::java_io_ByteArrayOutputStream, Cls::java_io_ConsoleOutputStream, Cls::java_io_DataOutputStream,
      Cls::java_io_PrintStream}},
    {Cls::java_io_IOException,
     {Cls::java_io_EOFException, Cls::java_io_UTFDataFormatException,
      Cls::javax_microedition_io_ConnectionNotFoundException}},
    {Cls::java_lang_Exception,
     {Cls::java_io_IOException, Cls::java_lang_ClassNotFoundException, Cls::java_lang_InterruptedException,
      Cls::java_lang_RuntimeException, Cls::javax_microedition_media_MediaException,
      Cls::javax_microedition_rms_RecordStoreException}},
    {Cls::java_lang_RuntimeException,
     {Cls::java_lang_ArithmeticException, Cls::java_lang_ArrayStoreException,
      Cls::java_lang_IllegalArgumentException, Cls::java_lang_IllegalStateException,
      Cls::java_lang_IndexOutOfBoundsException, Cls::java_lang_NullPointerException,
      Cls::java_util_EmptyStackException, Cls::java_util_NoSuchElementException}},
    {Cls::java_lang_IndexOutOfBoundsException, {Cls::java_lang_ArrayIndexOutOfBoundsException}},
    {Cls::java_lang_Throwable, {Cls::java_lang_Error, Cls::java_lang_Exception}},
    {Cls::java_util_Calendar, {Cls::java_util_CalendarImpl}},
    {Cls::java_util_Vector, {Cls::java_util_Stack}},
    {Cls::java_lang_Thread, {Cls::java_util_TimerThread}},
    {Cls::java_util_TimeZone, {Cls::java_util_TimeZoneImpl}},
    {Cls::javax_microedition_lcdui_Displayable, {Cls::javax_microedition_lcdui_Canvas}},
    {Cls::javax_microedition_lcdui_Canvas, {Cls::javax_microedition_lcdui_game_GameCanvas, Cls::ZRLib}},
    {Cls::javax_microedition_rms_RecordStoreException,
     {Cls::javax_microedition_rms_InvalidRecordIDException,
      Cls::javax_microedition_rms_RecordStoreFullException,
      Cls::javax_microedition_rms_RecordStoreNotFoundException,
      Cls::javax_microedition_rms_RecordStoreNotOpenException}},
    {Cls::ZRLib, {Cls::cGame}},
    {Cls::javax_microedition_midlet_MIDlet, {Cls::Velkaroth}},
};

Cls vgaSuper(Cls cls) {
    // Must come before the default below: Object would otherwise be its own superclass, and
    // isSubclassOf would never leave it when the target is not found.
    if (cls == Cls::Object) return Cls::None;
    for (const SuperRule& rule : kSuperRules)
        for (Cls c : rule.classes)
            if (c == cls) return rule.super;
    // Classes without a rule, among them the arrays and interfaces such as java_lang_Runnable, sit
    // directly below Object.
    return Cls::Object;
}

// kelvra_qvga has no Timer classes, no socket connection and none of the game's helper classes;
// it adds java_util_Hashtable_Entry, and its cGame holds the game library itself.
bool inQvga(Cls cls) {
    // The 14 cases take the 131 listed names down to 117. A new class counts as present unless it
    // is added here.
    switch (cls) {
    case Cls::java_util_TaskQueue:
    case Cls::java_util_Timer:
    case Cls::java_util_TimerTask:
    case Cls::java_util_TimerThread:
    case Cls::javax_microedition_io_SocketConnection:
    case Cls::CL:
    case Cls::CONF:
    case Cls::CT:
    case Cls::EN:
    case Cls::ZRLib:
    case Cls::HK:
    case Cls::IDefines:
    case Cls::IMenus:
    case Cls::MP:
        return false;
    default:
        return true;
    }
}

std::vector<ClassLayoutEntry> buildEntries(bool qvga) {
    std::vector<ClassLayoutEntry> entries;
    for (int i = 0; i < kClsCount; ++i) {
        Cls cls = static_cast<Cls>(i);
        // Skipping closes the gap, so later ids move down. java_util_TimeZone has value 66: it
        // becomes id 65 in kelvra_vga, after one skipped class, and id 62 in kelvra_qvga, after
        // the four timer classes.
        if (qvga ? !inQvga(cls) : cls == Cls::java_util_Hashtable_Entry) continue;
        Cls super = vgaSuper(cls);
        // The rule for cGame names ZRLib, which has no id in this program; without the override
        // the ClassTable constructor would store -1 as the superclass id.
        if (qvga && cls == Cls::cGame) super = Cls::javax_microedition_lcdui_Canvas;
        entries.push_back({cls, super});
    }
    return entries;
}

} // namespace

// The result points to a string literal, so callers such as the Class records can keep it without
// copying. Count and None give an empty string.
const char* clsName(Cls cls) {
    auto i = static_cast<int>(cls);
    return i < kClsCount ? kClsNames[i] : "";
}

const ClassLayout& vgaClassLayout() {
    // Has to precede the layout, whose span points into this vector; the vector is const, so the
    // span stays valid. Initialisation of function statics runs once, even when threads make the
    // first call together.
    static const std::vector<ClassLayoutEntry> entries = buildEntries(false);
    static const ClassLayout layout{"kelvra_vga", entries};
    return layout;
}

// Has its own pair of statics, so both layouts can exist side by side and installing one table
// leaves the other layout untouched.
const ClassLayout& qvgaClassLayout() {
    static const std::vector<ClassLayoutEntry> entries = buildEntries(true);
    static const ClassLayout layout{"kelvra_qvga", entries};
    return layout;
}

} // namespace kelvra
