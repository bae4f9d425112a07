/*
 * Checks the factory that turns a numeric class id into a new object with its header set, without
 * running the constructor body, or into null. Ids belong to a program variant, so the tests select
 * one first and go through the class table to translate. They compare the list of classes for each
 * program, try the ids in and around the table, and then register a creator by hand. The registry
 * and the installed factory are global and outlive a test, so the tests undo what they change.
 */
#include "classlib/vm/ObjectFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "classlib/util/Hashtable.h"
#include "classlib/util/Vector.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassLayout.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/OperandStack.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra::test {
namespace {

// The classes the factory cannot build yet: their C++ classes arrive with later pieces, which register
// their creators.
const std::set<Cls> kNotYetRegistered = {
    Cls::java_util_Calendar,
    Cls::java_util_Date,
    Cls::java_util_TaskQueue,
    Cls::java_util_TimerThread,
    Cls::java_util_TimeZoneImpl,
    Cls::javax_microedition_lcdui_Display,
    Cls::javax_microedition_lcdui_Font,
    Cls::javax_microedition_rms_RecordEnumerationImpl,
    Cls::javax_microedition_rms_RecordStore,
    Cls::ASprite,
    Cls::cEntity,
    Cls::cGame,
    Cls::ZRLibPlayer,
};

// The ids come from the class table of the selected variant, so selectVariant must run first and
// match the layout whose list is passed in.
std::vector<int32_t> idsOf(std::span<const Cls> classes) {
    std::vector<int32_t> ids;
    for (Cls cls : classes)
        ids.push_back(classTable().idOf(cls));
    return ids;
}

TEST(ObjectFactoryLists, EachProgramBuildsItsOwnClasses) {
    selectVariant(vgaVariant());
    EXPECT_EQ(
        idsOf(factoryClassesOf(vgaClassLayout())),
        (std::vector<int32_t>{0,  2,  3,  15, 16, 17, 18,  19,  20,  24,  25,  27,  29,  35,  36,  37,
                              38, 42, 44, 45, 48, 50, 52,  53,  55,  56,  57,  58,  59,  61,  64,  66,
                              67, 72, 76, 82, 84, 86, 100, 103, 106, 107, 108, 109, 111, 113, 115, 121}));
    selectVariant(qvgaVariant());
    EXPECT_EQ(idsOf(factoryClassesOf(qvgaClassLayout())),
              (std::vector<int32_t>{2,  3,  15, 16, 17, 18, 19,  20,  24,  25,  27,  29,  35,  37, 38,
                                    42, 44, 45, 48, 50, 52, 53,  56,  57,  58,  59,  60,  63,  64, 69,
                                    73, 78, 80, 82, 96, 99, 102, 103, 104, 105, 107, 109, 111, 112}));
    // This is a plain TEST with no fixture to restore the variant, so it puts vga back itself for
    // whatever runs next.
    selectVariant(vgaVariant());
}

class ObjectFactoryTest : public BothVariantsFixture {
  protected:
    // Removes the factory that a test may have installed for the operand stack, before the base
    // fixture takes down the rest.
    void TearDown() override {
        setObjectFactory(nullptr);
        BothVariantsFixture::TearDown();
    }
    // Answers from the program's list alone. A class can be listed and still have no creator,
    // which is what kNotYetRegistered accounts for.
    bool programBuilds(Cls cls) {
        std::span<const Cls> list = factoryClassesOf(classTable().layout());
        return std::find(list.begin(), list.end(), cls) != list.end();
    }
};

TEST_P(ObjectFactoryTest, EveryIdGivesAHeaderInitialisedObjectOrNull) {
    const bool vga = &classTable().layout() == &vgaClassLayout();
    // Starts below 0 and runs past the end of the table, so ids that name no class are tried too
    // and must give null.
    for (int32_t id = -2; id < classTable().count() + 3; ++id) {
        Cls cls = classTable().clsOf(id);
        Object* object = ObjectFactory(id);
        // An object is due when the id names a class, this program lists that class and a creator
        // for it is registered. If one of these fails the answer is null.
        const bool expected = cls != Cls::None && programBuilds(cls) && !kNotYetRegistered.count(cls);
        EXPECT_EQ(object != nullptr, expected)
            << "id " << id << " " << (cls != Cls::None ? clsName(cls) : "-");
        if (!object) continue;
        uint32_t header = header::fresh(static_cast<uint32_t>(id));
        // Thread objects of the threaded program are never collected.
        if (cls == Cls::java_lang_Thread && vga) header &= ~header::kCollectableMask;
        EXPECT_EQ(object->headerWord(), header) << clsName(cls);
    }
    EXPECT_EQ(ObjectFactory(1), nullptr) << "Class";
    EXPECT_EQ(ObjectFactory(4), nullptr) << "ObjectArray";
    EXPECT_EQ(ObjectFactory(classTable().idOf(Cls::Velkaroth)), nullptr) << "the game's MIDlet";
    if (!vga) {
        // Ids 0 and 36 are in the vga list but not in the qvga one, so the same number builds an
        // object in one program and null in the other.
        EXPECT_EQ(ObjectFactory(0), nullptr);
        EXPECT_EQ(ObjectFactory(36), nullptr);
    }
}

TEST_P(ObjectFactoryTest, NoConstructorBodyRuns) {
    auto* exception =
        static_cast<java_lang_Throwable*>(ObjectFactory(classTable().idOf(Cls::java_io_EOFException)));
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->detailMessage, nullptr) << "the default message is the constructor body's";
    auto* table =
        static_cast<java_util_Hashtable*>(ObjectFactory(classTable().idOf(Cls::java_util_Hashtable)));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->table, nullptr);
    // Compare java_util_Vector::create(), whose constructor makes an array of 10. Here the array
    // is still null, so the object can't be used as a Vector until a constructor body has run on
    // it.
    auto* vector = static_cast<java_util_Vector*>(ObjectFactory(classTable().idOf(Cls::java_util_Vector)));
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->elementData, nullptr);
    EXPECT_EQ(vector->elementCount, 0);
}

// Stands for the game's class until it arrives.
class FakeGame : public Object {
  public:
    // The class passed to Object decides the id in the header, which the test below compares with
    // the id it asked for.
    FakeGame() : Object(Cls::cGame) {}
    int32_t field = 0;
};

TEST_P(ObjectFactoryTest, LaterClassesRegisterTheirCreators) {
    const int32_t id = classTable().idOf(Cls::cGame);
    EXPECT_EQ(ObjectFactory(id), nullptr);
    registerObjectCreator(Cls::cGame, [] { return static_cast<Object*>(newObject<FakeGame>()); });
    Object* game = ObjectFactory(id);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->classId(), id);
    EXPECT_EQ(static_cast<FakeGame*>(game)->field, 0);

    // The operand stack's "new" reaches the factory once it is installed.
    installObjectFactory();
    // The same creator is now reached by the other route, class constant to operand stack to
    // factory, and the new object is left on top of the stack.
    OperandStackN<1> stack;
    stack.newByClassId(Cls::cGame);
    Object* pushed = stack.popRef();
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(pushed->classId(), id);

    // A null creator takes the registration back. If it stayed,
    // EveryIdGivesAHeaderInitialisedObjectOrNull, which expects null for cGame, could fail
    // depending on the order of the tests.
    registerObjectCreator(Cls::cGame, nullptr);
    EXPECT_EQ(ObjectFactory(id), nullptr);
    EXPECT_EQ(objectCreatorOf(Cls::cGame), nullptr);
}

KELVRA_BOTH_VARIANTS(ObjectFactoryTest);

} // namespace
} // namespace kelvra::test
