/*
 * Defines the program-independent key for a class: one macro list of names that is expanded
 * wherever something is needed for each class. Here it becomes the Cls enumeration and its count,
 * and in ClassLayout.cpp an array of the same names as text, so a Cls value indexes its own name.
 * ClassLayout.cpp also walks the values from 0 up to kClsCount and leaves out the classes a
 * program lacks, and the position a class gets there is its class id. ClassTable keeps the reverse
 * mapping, an array indexed by Cls that gives the id, or -1 for a class the program does not hold.
 */
#pragma once
// Every class the two programs know, by name. Class ids are not these values: each program has
// its own class table that numbers the classes it holds (see ClassLayout.h).
#include <cstdint>

namespace kelvra {

// The order of the names decides the class ids, so inserting, removing or moving one renumbers
// those after it in any program that holds them. java_util_Hashtable_Entry has value 55 and
// java_util_Hashtable_HashtableEnumerator 56; kelvra_vga skips the former, so the latter is id 55
// there but 56 in kelvra_qvga. A name added here with no other edit joins both programs directly
// below Object. The spelling is also the lookup key of ClassTable::forName, which is
// case-sensitive. Lines are joined before comments are removed, so a // comment inside the list
// would swallow the names after it.
#define KELVRA_CLASSES(X)                                                                                    \
    X(Object)                                                                                                \
    X(Class)                                                                                                 \
    X(String)                                                                                                \
    X(StringBuffer)                                                                                          \
    X(ObjectArray)                                                                                           \
    X(BoolArray)                                                                                             \
    X(ByteArray)                                                                                             \
    X(CharArray)                                                                                             \
    X(ShortArray)                                                                                            \
    X(IntArray)                                                                                              \
    X(Long64Array)                                                                                           \
    X(FloatArray)                                                                                            \
    X(DoubleArray)                                                                                           \
    X(com_samsung_util_AudioClip)                                                                            \
    X(com_sun_cldc_i18n_uclc_DefaultCaseConverter)                                                           \
    X(java_io_ByteArrayInputStream)                                                                          \
    X(java_io_ByteArrayOutputStream)                                                                         \
    X(java_io_ConsoleOutputStream)                                                                           \
    X(java_io_DataInputStream)                                                                               \
    X(java_io_DataOutputStream)                                                                              \
    X(java_io_EOFException)                                                                                  \
    X(java_io_InputStream)                                                                                   \
    X(java_io_IOException)                                                                                   \
    X(java_io_OutputStream)                                                                                  \
    X(java_io_PrintStream)                                                                                   \
    X(java_io_UTFDataFormatException)                                                                        \
    X(java_lang_ArithmeticException)                                                                         \
    X(java_lang_ArrayIndexOutOfBoundsException)                                                              \
    X(java_lang_ArrayStoreException)                                                                         \
    X(java_lang_Boolean)                                                                                     \
    X(java_lang_Character)                                                                                   \
    X(java_lang_ClassNotFoundException)                                                                      \
    X(java_lang_Error)                                                                                       \
    X(java_lang_Exception)                                                                                   \
    X(java_lang_Float)                                                                                       \
    X(java_lang_IllegalArgumentException)                                                                    \
    X(java_lang_IllegalStateException)                                                                       \
    X(java_lang_IndexOutOfBoundsException)                                                                   \
    X(java_lang_Integer)                                                                                     \
    X(java_lang_InterruptedException)                                                                        \
    X(java_lang_Long)                                                                                        \
    X(java_lang_Math)                                                                                        \
    X(java_lang_NullPointerException)                                                                        \
    X(java_lang_Runnable)                                                                                    \
    X(java_lang_Runtime)                                                                                     \
    X(java_lang_RuntimeException)                                                                            \
    X(java_lang_StringDecoder)                                                                               \
    X(java_lang_System)                                                                                      \
    X(java_lang_Thread)                                                                                      \
    X(java_lang_Throwable)                                                                                   \
    X(java_util_Calendar)                                                                                    \
    X(java_util_CalendarImpl)                                                                                \
    X(java_util_Date)                                                                                        \
    X(java_util_EmptyStackException)                                                                         \
    X(java_util_Enumeration)                                                                                 \
    X(java_util_Hashtable_Entry)                                                                             \
    X(java_util_Hashtable_HashtableEnumerator)                                                               \
    X(java_util_Hashtable)                                                                                   \
    X(java_util_HashtableEntry)                                                                              \
    X(java_util_NoSuchElementException)                                                                      \
    X(java_util_Random)                                                                                      \
    X(java_util_Stack)                                                                                       \
    X(java_util_TaskQueue)                                                                                   \
    X(java_util_Timer)                                                                                       \
    X(java_util_TimerTask)                                                                                   \
    X(java_util_TimerThread)                                                                                 \
    X(java_util_TimeZone)                                                                                    \
    X(java_util_TimeZoneImpl)                                                                                \
    X(java_util_Vector)                                                                                      \
    X(javax_microedition_io_Connection)                                                                      \
    X(javax_microedition_io_ConnectionNotFoundException)                                                     \
    X(javax_microedition_io_Connector)                                                                       \
    X(javax_microedition_io_ContentConnection)                                                               \
    X(javax_microedition_io_File)                                                                            \
    X(javax_microedition_io_HttpConnection)                                                                  \
    X(javax_microedition_io_InputConnection)                                                                 \
    X(javax_microedition_io_OutputConnection)                                                                \
    X(javax_microedition_io_ResourceInputStream)                                                             \
    X(javax_microedition_io_SocketConnection)                                                                \
    X(javax_microedition_io_StreamConnection)                                                                \
    X(javax_microedition_lcdui_Canvas)                                                                       \
    X(javax_microedition_lcdui_Command)                                                                      \
    X(javax_microedition_lcdui_CommandListener)                                                              \
    X(javax_microedition_lcdui_Display)                                                                      \
    X(javax_microedition_lcdui_Displayable)                                                                  \
    X(javax_microedition_lcdui_Font)                                                                         \
    X(javax_microedition_lcdui_Graphics)                                                                     \
    X(javax_microedition_lcdui_Image)                                                                        \
    X(javax_microedition_lcdui_game_GameCanvas)                                                              \
    X(javax_microedition_lcdui_game_Sprite)                                                                  \
    X(javax_microedition_media_Control)                                                                      \
    X(javax_microedition_media_Controllable)                                                                 \
    X(javax_microedition_media_Manager)                                                                      \
    X(javax_microedition_media_MediaException)                                                               \
    X(javax_microedition_media_Player)                                                                       \
    X(javax_microedition_media_PlayerListener)                                                               \
    X(javax_microedition_media_control_MIDIControl)                                                          \
    X(javax_microedition_media_control_RateControl)                                                          \
    X(javax_microedition_media_control_TempoControl)                                                         \
    X(javax_microedition_media_control_VolumeControl)                                                        \
    X(javax_microedition_midlet_MIDlet)                                                                      \
    X(javax_microedition_rms_InvalidRecordIDException)                                                       \
    X(javax_microedition_rms_RecordComparator)                                                               \
    X(javax_microedition_rms_RecordEnumeration)                                                              \
    X(javax_microedition_rms_RecordEnumerationImpl)                                                          \
    X(javax_microedition_rms_RecordFilter)                                                                   \
    X(javax_microedition_rms_RecordListener)                                                                 \
    X(javax_microedition_rms_RecordStore)                                                                    \
    X(javax_microedition_rms_RecordStoreException)                                                           \
    X(javax_microedition_rms_RecordStoreFullException)                                                       \
    X(javax_microedition_rms_RecordStoreNotFoundException)                                                   \
    X(javax_microedition_rms_RecordStoreNotOpenException)                                                    \
    X(ASprite)                                                                                               \
    X(BitmapFont)                                                                                            \
    X(cEntity)                                                                                               \
    X(cGame_RMS)                                                                                             \
    X(cGame)                                                                                                 \
    X(CL)                                                                                                    \
    X(CONF)                                                                                                  \
    X(CT)                                                                                                    \
    X(EN)                                                                                                    \
    X(ZRLib)                                                                                                 \
    X(ZRLibPlayer)                                                                                           \
    X(Velkaroth)                                                                                             \
    X(HK)                                                                                                    \
    X(HUD)                                                                                                   \
    X(IDefines)                                                                                              \
    X(IMenus)                                                                                                \
    X(MP)                                                                                                    \
    X(PLAYER)                                                                                                \
    X(Vornex)

// Scoped because Object, String and Class are also types in this namespace: enumerators of an
// unscoped enum with those names would hide them. It also means a Cls turns into an array index,
// or a loop counter into a Cls, only through an explicit static_cast, which helps keep Cls values
// and class ids apart. The fixed unsigned 16-bit type makes 0xFFFF its largest value and makes a
// cast to int non-negative, so a range test on a Cls needs just the upper bound, as in clsName.
enum class Cls : uint16_t {
// The comma belongs to this macro because the list has no separators of its own: X(Object)
// X(Class) becomes "Object, Class,", and the comma after the last name is what separates it from
// Count. A macro that happens to share a name with a class and is defined before this point would
// be replaced here but not in the name array, where the # operator takes the spelling as written;
// the enumerator and its text would then differ. The helper is undefined after use since it serves
// this one expansion.
#define KELVRA_CLASS_ENUM(name) name,
    // No enumerator from the list has an initialiser, so they number from 0 without gaps: Object
    // is 0, Class 1, String 2 and so on to Vornex at 130. Count comes straight after them and
    // therefore equals the number of names, 131. Giving a name an explicit value, or putting Count
    // anywhere but directly behind the list, would break the loops and arrays that rely on this.
    // None has its own value and may follow Count because it takes no part in the numbering.
    KELVRA_CLASSES(KELVRA_CLASS_ENUM)
#undef KELVRA_CLASS_ENUM
        Count,
    // Stands for "no class": the superclass of Object.
    None = 0xFFFF,
};

// The exclusive upper bound of the values that name a class, 131 with the present list. It is an
// int so that it compares directly with the int loop counters and casts used on Cls. ClassTable
// sizes its id array with it, so a Cls may index that array only when it is below this bound:
// Count (131) and None (65535) are not, and None has to be tested for first, as the ClassTable
// constructor does before it looks up a superclass id.
constexpr int kClsCount = static_cast<int>(Cls::Count);

// The class's name as the class table holds it (package paths joined by underscores).
const char* clsName(Cls cls);

} // namespace kelvra
