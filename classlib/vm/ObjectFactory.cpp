/*
 * Turns a numeric class id into a new, blank object of that class. The class table maps the
 * running program's id to a Cls, a per-program list decides whether that program builds the class
 * at all, and a table of creator functions supplies the allocation. Both the list and the creator
 * table must agree, so registering a creator does not by itself make a class buildable. The
 * objects have had only their header constructor run; the constructor body is left to the caller.
 */
#include "classlib/vm/ObjectFactory.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/io/ByteArrayOutputStream.h"
#include "classlib/io/ConsoleOutputStream.h"
#include "classlib/io/DataInputStream.h"
#include "classlib/io/DataOutputStream.h"
#include "classlib/io/File.h"
#include "classlib/io/PrintStream.h"
#include "classlib/io/ResourceInputStream.h"
#include "classlib/lang/Boolean.h"
#include "classlib/lang/Integer.h"
#include "classlib/util/Hashtable.h"
#include "classlib/util/Random.h"
#include "classlib/util/Vector.h"
#include "runtime/lang/Runtime.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringBuffer.h"
#include "runtime/lang/Thread.h"
#include "runtime/lang/Throwable.h"
#include "runtime/lcdui/Image.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassLayout.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/OperandStack.h"

namespace kelvra {

namespace {

// The classes kelvra_vga builds, by name; their ids are 0, 2, 3, 15-20, 24, 25, 27, 29, 35-38, 42, 44,
// 45, 48, 50, 52, 53, 55-59, 61, 64, 66, 67, 72, 76, 82, 84, 86, 100, 103, 106-109, 111, 113, 115, 121.
constexpr Cls kVgaClasses[] = {
    Cls::Object,
    Cls::String,
    Cls::StringBuffer,
    Cls::java_io_ByteArrayInputStream,
    Cls::java_io_ByteArrayOutputStream,
    Cls::java_io_ConsoleOutputStream,
    Cls::java_io_DataInputStream,
    Cls::java_io_DataOutputStream,
    Cls::java_io_EOFException,
    Cls::java_io_PrintStream,
    Cls::java_io_UTFDataFormatException,
    Cls::java_lang_ArrayIndexOutOfBoundsException,
    Cls::java_lang_Boolean,
    Cls::java_lang_IllegalArgumentException,
    Cls::java_lang_IllegalStateException,
    Cls::java_lang_IndexOutOfBoundsException,
    Cls::java_lang_Integer,
    Cls::java_lang_NullPointerException,
    Cls::java_lang_Runtime,
    Cls::java_lang_RuntimeException,
    Cls::java_lang_Thread,
    Cls::java_util_Calendar,
    Cls::java_util_Date,
    Cls::java_util_EmptyStackException,
    Cls::java_util_Hashtable_HashtableEnumerator,
    Cls::java_util_Hashtable,
    Cls::java_util_HashtableEntry,
    Cls::java_util_NoSuchElementException,
    Cls::java_util_Random,
    Cls::java_util_TaskQueue,
    Cls::java_util_TimerThread,
    Cls::java_util_TimeZoneImpl,
    Cls::java_util_Vector,
    Cls::javax_microedition_io_File,
    Cls::javax_microedition_io_ResourceInputStream,
    Cls::javax_microedition_lcdui_Display,
    Cls::javax_microedition_lcdui_Font,
    Cls::javax_microedition_lcdui_Image,
    Cls::javax_microedition_rms_InvalidRecordIDException,
    Cls::javax_microedition_rms_RecordEnumerationImpl,
    Cls::javax_microedition_rms_RecordStore,
    Cls::javax_microedition_rms_RecordStoreException,
    Cls::javax_microedition_rms_RecordStoreFullException,
    Cls::javax_microedition_rms_RecordStoreNotFoundException,
    Cls::ASprite,
    Cls::cEntity,
    Cls::cGame,
    Cls::ZRLibPlayer,
};

// kelvra_qvga builds the same classes less these.
constexpr Cls kQvgaLeftOut[] = {Cls::Object, Cls::java_lang_IllegalStateException, Cls::java_util_TaskQueue,
                                Cls::java_util_TimerThread};

// Derived at compile time, so the two lists cannot drift apart: 48 classes less 4 leaves 44. Each
// left-out class must occur exactly once in the larger list; if one were missing there, the loop
// would write past the array's end, which a constant expression does not allow.
constexpr auto kQvgaClasses = [] {
    std::array<Cls, std::size(kVgaClasses) - std::size(kQvgaLeftOut)> classes{};
    size_t n = 0;
    for (Cls cls : kVgaClasses)
        if (std::find(std::begin(kQvgaLeftOut), std::end(kQvgaLeftOut), cls) == std::end(kQvgaLeftOut))
            classes[n++] = cls;
    return classes;
}();

// Serves classes whose header constructor needs no arguments. No init is called, so a Vector made
// this way has no element array yet.
template <class T> Object* create() {
    return newObject<T>();
}

// The class is passed explicitly here, unlike in the template above, which leaves it to each
// type's own constructor.
Object* createObject() {
    return newObject<Object>(Cls::Object);
}

// The exception classes share one C++ class; the header constructor leaves the message null for the
// constructor body to set.
template <Cls C> Object* createThrowable() {
    // C is the only thing that tells these exceptions apart, so each class needs its own
    // instantiation, paired with the same Cls in the table.
    return newObject<java_lang_Throwable>(C, nullptr);
}

Object* createHashtableEntry() {
    // A creator takes no arguments, so zero and nulls fill the constructor's parameters; the entry
    // holds no data until its fields are set.
    return newObject<java_util_HashtableEntry>(0, nullptr, nullptr, nullptr);
}

Object* createHashtableEnumerator() {
    // Blank in the same way: the enumerator is attached to no table yet.
    return newObject<java_util_Hashtable_HashtableEnumerator>(nullptr, nullptr, false);
}

using CreatorTable = std::array<ObjectCreator, kClsCount>;

CreatorTable builtinCreators() {
    // Value-initialised, so a class without a set call below keeps a null creator. Several listed
    // classes, such as Calendar, Display and RecordStore, start out like that and need
    // registerObjectCreator before the factory can build them.
    CreatorTable table{};
    auto set = [&table](Cls cls, ObjectCreator creator) { table[static_cast<size_t>(cls)] = creator; };
    set(Cls::Object, createObject);
    set(Cls::String, create<String>);
    set(Cls::StringBuffer, create<StringBuffer>);
    set(Cls::java_io_ByteArrayInputStream, create<java_io_ByteArrayInputStream>);
    set(Cls::java_io_ByteArrayOutputStream, create<java_io_ByteArrayOutputStream>);
    set(Cls::java_io_ConsoleOutputStream, create<java_io_ConsoleOutputStream>);
    set(Cls::java_io_DataInputStream, create<java_io_DataInputStream>);
    set(Cls::java_io_DataOutputStream, create<java_io_DataOutputStream>);
    set(Cls::java_io_PrintStream, create<java_io_PrintStream>);
    set(Cls::java_lang_Boolean, create<java_lang_Boolean>);
    set(Cls::java_lang_Integer, create<java_lang_Integer>);
    set(Cls::java_lang_Runtime, create<java_lang_Runtime>);
    set(Cls::java_lang_Thread, create<java_lang_Thread>);
    set(Cls::java_util_Hashtable_HashtableEnumerator, createHashtableEnumerator);
    set(Cls::java_util_Hashtable, create<java_util_Hashtable>);
    set(Cls::java_util_HashtableEntry, createHashtableEntry);
    set(Cls::java_util_Random, create<java_util_Random>);
    set(Cls::java_util_Vector, create<java_util_Vector>);
    set(Cls::javax_microedition_io_File, create<javax_microedition_io_File>);
    set(Cls::javax_microedition_io_ResourceInputStream, create<javax_microedition_io_ResourceInputStream>);
    set(Cls::javax_microedition_lcdui_Image, create<javax_microedition_lcdui_Image>);
    set(Cls::java_io_EOFException, createThrowable<Cls::java_io_EOFException>);
    set(Cls::java_io_UTFDataFormatException, createThrowable<Cls::java_io_UTFDataFormatException>);
    set(Cls::java_lang_ArrayIndexOutOfBoundsException,
        createThrowable<Cls::java_lang_ArrayIndexOutOfBoundsException>);
    set(Cls::java_lang_IllegalArgumentException, createThrowable<Cls::java_lang_IllegalArgumentException>);
    set(Cls::java_lang_IllegalStateException, createThrowable<Cls::java_lang_IllegalStateException>);
    set(Cls::java_lang_IndexOutOfBoundsException, createThrowable<Cls::java_lang_IndexOutOfBoundsException>);
    set(Cls::java_lang_NullPointerException, createThrowable<Cls::java_lang_NullPointerException>);
    set(Cls::java_lang_RuntimeException, createThrowable<Cls::java_lang_RuntimeException>);
    set(Cls::java_util_EmptyStackException, createThrowable<Cls::java_util_EmptyStackException>);
    set(Cls::java_util_NoSuchElementException, createThrowable<Cls::java_util_NoSuchElementException>);
    set(Cls::javax_microedition_rms_InvalidRecordIDException,
        createThrowable<Cls::javax_microedition_rms_InvalidRecordIDException>);
    set(Cls::javax_microedition_rms_RecordStoreException,
        createThrowable<Cls::javax_microedition_rms_RecordStoreException>);
    set(Cls::javax_microedition_rms_RecordStoreFullException,
        createThrowable<Cls::javax_microedition_rms_RecordStoreFullException>);
    set(Cls::javax_microedition_rms_RecordStoreNotFoundException,
        createThrowable<Cls::javax_microedition_rms_RecordStoreNotFoundException>);
    return table;
}

// The table is built on first use, so registration works whatever the order of static
// initialisation. It is handed out by reference because registerObjectCreator changes it in place.
CreatorTable& creators() {
    static CreatorTable table = builtinCreators();
    return table;
}

using ClassSet = std::array<bool, kClsCount>;

// A class listed twice just sets the same flag again.
ClassSet classSetOf(std::span<const Cls> list) {
    ClassSet set{};
    for (Cls cls : list)
        set[static_cast<size_t>(cls)] = true;
    return set;
}

// Whether the program with this table builds the class: one look-up, not a search of the list.
bool builds(const ClassLayout& layout, Cls cls) {
    // Both sets are filled once, on the first call, and then only read.
    static const ClassSet vga = classSetOf(kVgaClasses);
    static const ClassSet qvga = classSetOf(kQvgaClasses);
    // The layouts are compared by address, so the argument must be the very object the accessor
    // returns; an equal copy would match neither and every class would be refused.
    if (&layout == &vgaClassLayout()) return vga[static_cast<size_t>(cls)];
    if (&layout == &qvgaClassLayout()) return qvga[static_cast<size_t>(cls)];
    return false;
}

} // namespace

// Null stands for an id out of range, an id with no class, a class this program does not build, a
// class with no creator, or a failed allocation; the caller cannot tell which.
Object* ObjectFactory(int32_t classId) {
    ClassTable& table = classTable();
    if (classId < 0 || classId >= table.count()) return nullptr;
    Cls cls = table.clsOf(classId);
    // None is ruled out before builds uses the value as an array index. The list is asked before
    // the creator table because that table is shared by both programs: IllegalStateException has a
    // creator, yet kelvra_qvga must get null for it.
    if (cls == Cls::None || !builds(table.layout(), cls)) return nullptr;
    ObjectCreator creator = creators()[static_cast<size_t>(cls)];
    return creator ? creator() : nullptr;
}

void installObjectFactory() {
    // Until this has run, the runtime does not reach ObjectFactory through its hook.
    setObjectFactory(ObjectFactory);
}

// Replaces any creator already set, built-in ones included, and a null creator makes the factory
// answer null for the class. The per-program lists are not touched, so a class absent from them
// stays refused.
void registerObjectCreator(Cls cls, ObjectCreator creator) {
    if (static_cast<int>(cls) >= kClsCount) return;
    creators()[static_cast<size_t>(cls)] = creator;
}

// Ignores which program is running, so it may answer a creator for a class that ObjectFactory
// refuses, such as Object under kelvra_qvga.
ObjectCreator objectCreatorOf(Cls cls) {
    if (static_cast<int>(cls) >= kClsCount) return nullptr;
    return creators()[static_cast<size_t>(cls)];
}

// The span views constant arrays that last as long as the process, so it may be kept. It lists
// what the program may build, including classes whose creator is still null; an unknown layout
// gives an empty span.
std::span<const Cls> factoryClassesOf(const ClassLayout& layout) {
    if (&layout == &vgaClassLayout()) return kVgaClasses;
    if (&layout == &qvgaClassLayout()) return kQvgaClasses;
    return {};
}

} // namespace kelvra
