/*
 * Pins down the runtime's class records: numbering, lookup by name, superclass links, instance
 * tests and the tables of reference-field offsets. Expected names and superclasses are written out
 * by hand, so a class added, dropped or moved shows up as a mismatch. ClassTableTest uses literal
 * ids and thus depends on the 130-class numbering, while ClassIdsTest runs for both programs and
 * gets its ids through idOf(). Instance tests follow superId from record to record and fall back
 * on the object's own getInterface() for interfaces. Field-offset tables are filled at run time,
 * once per class, and last until they are freed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/lang/String.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Object.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra {
namespace {

// The class names of kelvra_vga in class-id order, written out independently of the layout code.
const char* const kVgaNames[] = {
    "Object",
    "Class",
    "String",
    "StringBuffer",
    "ObjectArray",
    "BoolArray",
    "ByteArray",
    "CharArray",
    "ShortArray",
    "IntArray",
    "Long64Array",
    "FloatArray",
    "DoubleArray",
    "com_samsung_util_AudioClip",
    "com_sun_cldc_i18n_uclc_DefaultCaseConverter",
    "java_io_ByteArrayInputStream",
    "java_io_ByteArrayOutputStream",
    "java_io_ConsoleOutputStream",
    "java_io_DataInputStream",
    "java_io_DataOutputStream",
    "java_io_EOFException",
    "java_io_InputStream",
    "java_io_IOException",
    "java_io_OutputStream",
    "java_io_PrintStream",
    "java_io_UTFDataFormatException",
    "java_lang_ArithmeticException",
    "java_lang_ArrayIndexOutOfBoundsException",
    "java_lang_ArrayStoreException",
    "java_lang_Boolean",
    "java_lang_Character",
    "java_lang_ClassNotFoundException",
    "java_lang_Error",
    "java_lang_Exception",
    "java_lang_Float",
    "java_lang_IllegalArgumentException",
    "java_lang_IllegalStateException",
    "java_lang_IndexOutOfBoundsException",
    "java_lang_Integer",
    "java_lang_InterruptedException",
    "java_lang_Long",
    "java_lang_Math",
    "java_lang_NullPointerException",
    "java_lang_Runnable",
    "java_lang_Runtime",
    "java_lang_RuntimeException",
    "java_lang_StringDecoder",
    "java_lang_System",
    "java_lang_Thread",
    "java_lang_Throwable",
    "java_util_Calendar",
    "java_util_CalendarImpl",
    "java_util_Date",
    "java_util_EmptyStackException",
    "java_util_Enumeration",
    "java_util_Hashtable_HashtableEnumerator",
    "java_util_Hashtable",
    "java_util_HashtableEntry",
    "java_util_NoSuchElementException",
    "java_util_Random",
    "java_util_Stack",
    "java_util_TaskQueue",
    "java_util_Timer",
    "java_util_TimerTask",
    "java_util_TimerThread",
    "java_util_TimeZone",
    "java_util_TimeZoneImpl",
    "java_util_Vector",
    "javax_microedition_io_Connection",
    "javax_microedition_io_ConnectionNotFoundException",
    "javax_microedition_io_Connector",
    "javax_microedition_io_ContentConnection",
    "javax_microedition_io_File",
    "javax_microedition_io_HttpConnection",
    "javax_microedition_io_InputConnection",
    "javax_microedition_io_OutputConnection",
    "javax_microedition_io_ResourceInputStream",
    "javax_microedition_io_SocketConnection",
    "javax_microedition_io_StreamConnection",
    "javax_microedition_lcdui_Canvas",
    "javax_microedition_lcdui_Command",
    "javax_microedition_lcdui_CommandListener",
    "javax_microedition_lcdui_Display",
    "javax_microedition_lcdui_Displayable",
    "javax_microedition_lcdui_Font",
    "javax_microedition_lcdui_Graphics",
    "javax_microedition_lcdui_Image",
    "javax_microedition_lcdui_game_GameCanvas",
    "javax_microedition_lcdui_game_Sprite",
    "javax_microedition_media_Control",
    "javax_microedition_media_Controllable",
    "javax_microedition_media_Manager",
    "javax_microedition_media_MediaException",
    "javax_microedition_media_Player",
    "javax_microedition_media_PlayerListener",
    "javax_microedition_media_control_MIDIControl",
    "javax_microedition_media_control_RateControl",
    "javax_microedition_media_control_TempoControl",
    "javax_microedition_media_control_VolumeControl",
    "javax_microedition_midlet_MIDlet",
    "javax_microedition_rms_InvalidRecordIDException",
    "javax_microedition_rms_RecordComparator",
    "javax_microedition_rms_RecordEnumeration",
    "javax_microedition_rms_RecordEnumerationImpl",
    "javax_microedition_rms_RecordFilter",
    "javax_microedition_rms_RecordListener",
    "javax_microedition_rms_RecordStore",
    "javax_microedition_rms_RecordStoreException",
    "javax_microedition_rms_RecordStoreFullException",
    "javax_microedition_rms_RecordStoreNotFoundException",
    "javax_microedition_rms_RecordStoreNotOpenException",
    "ASprite",
    "BitmapFont",
    "cEntity",
    "cGame_RMS",
    "cGame",
    "CL",
    "CONF",
    "CT",
    "EN",
    "ZRLib",
    "ZRLibPlayer",
    "Velkaroth",
    "HK",
    "HUD",
    "IDefines",
    "IMenus",
    "MP",
    "PLAYER",
    "Vornex",
};

// Superclass ids of kelvra_vga other than Object (0).
const std::vector<std::pair<uint32_t, std::vector<int>>> kVgaSupers = {
    {21, {15, 18, 76}},
    {23, {16, 17, 19, 24}},
    {22, {20, 25, 69}},
    {33, {22, 31, 39, 45, 92, 107}},
    {45, {26, 28, 35, 36, 37, 42, 53, 58}},
    {37, {27}},
    {49, {32, 33}},
    {50, {51}},
    {67, {60}},
    {48, {64}},
    {65, {66}},
    {83, {79}},
    {79, {87, 120}},
    {107, {100, 108, 109, 110}},
    {120, {115}},
    {99, {122}},
};

// Searches the hand-written list for the id and returns the superclass it is filed under; 27, for
// example, gives 37. An id that is not listed extends Object and gives 0. Object itself has no
// superclass and gives 0xFEEE, which is not a class id.
uint32_t expectedVgaSuper(int id) {
    if (id == 0) return 0xFEEE;
    for (const auto& [super, ids] : kVgaSupers)
        for (int i : ids)
            if (i == id) return super;
    return 0;
}

class ClassTableTest : public test::RuntimeFixture {};

TEST_F(ClassTableTest, VgaNamesAndSuperclassesRoundTrip) {
    ClassTable& table = classTable();
    // Both sizes must be right before the loop starts, because it indexes the names and the
    // records with the same id.
    ASSERT_EQ(table.count(), 130);
    ASSERT_EQ(std::size(kVgaNames), 130u);
    for (int id = 0; id < 130; ++id) {
        SCOPED_TRACE(kVgaNames[id]);
        Class* record = table.classById(id);
        ASSERT_NE(record, nullptr);
        // The name is compared by content, while the lookup below must return the very same
        // record, so records can be compared by address.
        EXPECT_STREQ(record->name, kVgaNames[id]);
        EXPECT_EQ(record->classId, uint32_t(id));
        EXPECT_EQ(record->superId, expectedVgaSuper(id));
        EXPECT_EQ(table.forName(kVgaNames[id]), record);
        // Going from id to Cls and back must return the same id, which fails if two classes share
        // a Cls value.
        EXPECT_EQ(table.idOf(table.clsOf(id)), id);
    }
    // The superclass id of Object has no record, so a walk up the chain ends here with null. The
    // ids 130 and -1 are the nearest ones outside the valid range of 0 to 129.
    EXPECT_EQ(table.classById(0xFEEE), nullptr);
    EXPECT_EQ(table.classById(130), nullptr);
    EXPECT_EQ(table.classById(-1), nullptr);
}

TEST_F(ClassTableTest, ForNameMatchesWholeNamesOnly) {
    ClassTable& table = classTable();
    // Java names with dots find records whose names are stored with underscores, and the
    // underscore form is accepted too.
    EXPECT_EQ(table.forName("java.util.Vector")->classId, 67u);
    // Class 55 comes earlier and its name begins with the same text, so a lookup that compared
    // only prefixes would return 55 here instead of 56.
    EXPECT_EQ(table.forName("java.util.Hashtable")->classId, 56u);
    EXPECT_EQ(table.forName("java_util_Hashtable")->classId, 56u);
    EXPECT_EQ(table.forName(""), nullptr);
    // One letter short of a real name must fail as well, in spite of several names that start this
    // way.
    EXPECT_EQ(table.forName("java.util.Hashtabl"), nullptr);
    EXPECT_EQ(table.forName("java.util.Map"), nullptr);
    // The same lookup through a runtime String gives the same record. An empty or null string
    // gives null instead of a class.
    EXPECT_EQ(Class_forName(String::initFromCString("java.util.Hashtable")), table.classById(56));
    EXPECT_EQ(Class_forName(String::initFromCString("")), nullptr);
    EXPECT_EQ(Class_forName(nullptr), nullptr);
}

// An object that answers one interface id, as classes with an interface sub-object do.
class Answering : public Object {
  public:
    Answering(Cls cls, int32_t interfaceId) : Object(cls), interfaceId_(interfaceId) {}
    // The address returned is only a non-null answer. It is not a usable interface object, so
    // tests may check the result but must not call through it.
    void* getInterface(int32_t id) override { return id == interfaceId_ ? &interfaceId_ : nullptr; }

  private:
    int32_t interfaceId_;
};

TEST_F(ClassTableTest, InstanceOfWalksSuperclassesAndAsksInterfaces) {
    Object* plain = newObject<Object>(Cls::Object);
    // A bare Object carrying another class's id is enough here, because the superclass walk
    // depends on the id and not on the C++ type.
    Object* stack = newObject<Object>(Cls::java_util_Stack);
    Object* game = newObject<Answering>(Cls::cGame, 43);
    Object* thread = newObject<Answering>(Cls::java_lang_Thread, 43);
    Object* aioobe = newObject<Object>(Cls::java_lang_ArrayIndexOutOfBoundsException);

    // Null is an instance of nothing, not even of Object, whose id is 0.
    EXPECT_EQ(instanceOf(nullptr, 0), 0);
    EXPECT_EQ(instanceOf(stack, 67), 1);
    EXPECT_EQ(instanceOf(stack, 60), 1);
    // The relation runs one way: a Stack is a Vector, but a plain Object is not.
    EXPECT_EQ(instanceOf(plain, 67), 0);
    EXPECT_EQ(instanceOf(game, 79), 1); // through ZRLib
    // The chain for cGame is 115, 120, 79, so the direct superclass matches after one step and
    // Canvas after two.
    EXPECT_EQ(instanceOf(game, 120), 1);
    EXPECT_EQ(instanceOf(game, 43), 1); // Runnable answers only through the interface lookup
    EXPECT_EQ(instanceOf(stack, 43), 0);
    // Thread's superclass is Object in the expected table, so this match too can come only from
    // getInterface().
    EXPECT_EQ(instanceOf(thread, 43), 1);
    // The walk goes from 27 to 37 to 45, two steps up.
    EXPECT_EQ(instanceOf(aioobe, 45), 1); // RuntimeException
    EXPECT_EQ(instanceOf(aioobe, 22), 0); // not an IOException
    for (Object* o : {plain, stack, game})
        EXPECT_EQ(instanceOf(o, 0), 1);
    // The class record comes first and the object second, the reverse of instanceOf().
    EXPECT_EQ(Class_isInstance(classTable().classById(79), game), 1);
    EXPECT_EQ(Class_isInstance(classTable().classById(67), plain), 0);
    // Works on records alone, without an object. The path is 27, 37, 45, 33, 49, and swapping the
    // two arguments must give 0.
    EXPECT_EQ(isSubclassOf(classTable().classById(27), classTable().classById(49)), 1);
    EXPECT_EQ(isSubclassOf(classTable().classById(49), classTable().classById(27)), 0);
}

// The ids each program gives the classes the rest of the system names, from one table, so both
// programs are checked by the same test.
struct NamedId {
    Cls cls;
    // In either column -1 means that the program has no such class, which is also what idOf()
    // returns for it.
    int32_t vga;
    int32_t qvga;
};
const NamedId kNamedIds[] = {
    {Cls::java_lang_Thread, 48, 48},
    {Cls::java_util_Hashtable_Entry, -1, 55},
    {Cls::java_util_Vector, 67, 64},
    {Cls::javax_microedition_lcdui_Canvas, 79, 75},
    {Cls::javax_microedition_lcdui_Graphics, 85, 81},
    {Cls::javax_microedition_lcdui_Image, 86, 82},
    {Cls::javax_microedition_media_Controllable, 90, 86},
    {Cls::javax_microedition_media_Player, 93, 89},
    {Cls::javax_microedition_media_control_VolumeControl, 98, 94},
    {Cls::ASprite, 111, 107},
    {Cls::cEntity, 113, 109},
    {Cls::cGame, 115, 111},
    {Cls::ZRLibPlayer, 121, 112},
    {Cls::Velkaroth, 122, 113},
    {Cls::Vornex, 129, 116},
    {Cls::ZRLib, 120, -1},
    {Cls::java_util_Timer, 62, -1},
};

class ClassIdsTest : public test::BothVariantsFixture {
  protected:
    // The variant is recognised by its address, so the parameter must point to the shared variant
    // object and not to a copy.
    bool qvga() const { return GetParam() == &qvgaVariant(); }
    int32_t expectedId(const NamedId& row) const { return qvga() ? row.qvga : row.vga; }
};

TEST_P(ClassIdsTest, NamedClassesHaveTheProgramsIds) {
    ClassTable& table = classTable();
    EXPECT_EQ(table.count(), qvga() ? 117 : 130);
    for (const NamedId& row : kNamedIds)
        EXPECT_EQ(table.idOf(row.cls), expectedId(row)) << clsName(row.cls);
    // Each name must lead back to its own id. Two records with the same name would fail here,
    // since a lookup by name can return only one of them.
    for (int32_t id = 0; id < table.count(); ++id)
        EXPECT_EQ(table.forName(table.classById(id)->name)->classId, uint32_t(id));
    // Both sides are truth values: the timer class must be missing in the smaller program and
    // present in the other.
    EXPECT_EQ(table.forName("java.util.Timer") == nullptr, qvga());
}

TEST_P(ClassIdsTest, GameExtendsTheLibraryOrTheCanvas) {
    ClassTable& table = classTable();
    // Ids differ between the programs, Canvas being 79 in one and 75 in the other, so they are
    // looked up rather than written as literals.
    const int32_t game = table.idOf(Cls::cGame);
    const int32_t canvas = table.idOf(Cls::javax_microedition_lcdui_Canvas);
    const int32_t super = qvga() ? canvas : table.idOf(Cls::ZRLib);
    EXPECT_EQ(table.classById(game)->superId, uint32_t(super));
    // Stack extends Vector in both.
    EXPECT_EQ(table.classById(table.idOf(Cls::java_util_Stack))->superId,
              uint32_t(table.idOf(Cls::java_util_Vector)));
    // The other program has no such class: idOf() would give -1, classById() would return null,
    // and reading superId would crash.
    if (qvga()) {
        EXPECT_EQ(table.classById(table.idOf(Cls::java_util_Hashtable_Entry))->superId, 0u);
    }
    Object* object = newObject<Object>(Cls::cGame);
    EXPECT_EQ(object->classId(), game);
    // Holds in both programs, though the walk to Canvas takes one step in one and two steps,
    // through ZRLib, in the other.
    EXPECT_EQ(instanceOf(object, canvas), 1);
    EXPECT_EQ(instanceOf(object, table.idOf(Cls::javax_microedition_lcdui_Displayable)), 1);
}

// GoogleTest runs TEST_P bodies only for a suite that has been given parameter values.
KELVRA_BOTH_VARIANTS(ClassIdsTest);

// The integer between the two references shows that offsets are recorded per field: it must not
// appear in the table, and the second reference does not directly follow the first.
struct WithFields : Object {
    WithFields() : Object(Cls::java_util_Vector) {}
    Object* first = nullptr;
    int32_t number = 0;
    Object* second = nullptr;
};

TEST_F(ClassTableTest, FirstRegistrationOfReferenceFieldsWins) {
    WithFields* a = newObject<WithFields>();
    WithFields* b = newObject<WithFields>();
    void* const fieldsA[] = {&a->first, &a->second};
    registerReferenceFields(a, fieldsA, 2);
    void* const fieldsB[] = {&b->second};
    // The class already has a table from a, so this shorter list is ignored and the count below
    // stays at 2.
    registerReferenceFields(b, fieldsB, 1);
    Class* record = classTable().classById(67);
    // A count below 2 must stop the test, as the second offset is read next.
    ASSERT_EQ(record->refCount, 2);
    // Distance in bytes from the start of the object. The table belongs to the class, so it has to
    // hold offsets that fit every instance and not addresses inside the first one.
    auto offset = [a](void* field) {
        return int32_t(static_cast<char*>(field) - reinterpret_cast<char*>(a));
    };
    EXPECT_EQ(record->refOffsets[0], offset(&a->first));
    EXPECT_EQ(record->refOffsets[1], offset(&a->second));

    // A class with no reference fields still counts as registered.
    Object* date = newObject<Object>(Cls::java_util_Date);
    registerReferenceFields(date, nullptr, 0);
    void* const late[] = {&a->first};
    // The empty registration came first, so the count stays 0. A non-null table with a count of 0
    // marks a class as registered, whereas null means that nothing has been registered yet.
    registerReferenceFields(date, late, 1);
    EXPECT_EQ(classTable().classById(52)->refCount, 0);
    EXPECT_NE(classTable().classById(52)->refOffsets, nullptr);

    // A base constructor registering for its own class leaves a subclass's table to the subclass.
    Object* stack = newObject<Object>(Cls::java_util_Stack);
    void* const baseFields[] = {&a->first};
    // The named class is Vector but the object is a Stack, so the call must not fill Stack's table
    // with only the base fields. Stack could not add its own later, because the first registration
    // wins.
    registerReferenceFieldsOf(Cls::java_util_Vector, stack, baseFields, 1);
    EXPECT_EQ(classTable().classById(60)->refOffsets, nullptr);

    // Brings classes back to the unregistered state. The records themselves stay, so the pointer
    // taken earlier can still be read.
    classTable().freeReferenceFieldTables();
    EXPECT_EQ(record->refOffsets, nullptr);
    EXPECT_EQ(record->refCount, 0);
}

} // namespace
} // namespace kelvra
