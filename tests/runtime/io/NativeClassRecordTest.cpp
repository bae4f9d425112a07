#include "runtime/io/NativeClassRecord.h"

#include <gtest/gtest.h>

#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "tests/runtime/vm/GcTestSupport.h"

namespace kelvra {
namespace {

// A native object carrying Object's class id with a reference field of its own.
class Holder : public Object {
  public:
    Holder() : Object(Cls::Object) {
        void* const fields[] = {&text};
        record().add(this, fields, 1);
    }
    void destroy() override {
        record().remove(this);
        Object::destroy();
    }
    static NativeClassRecord& record() {
        static NativeClassRecord holders("Holder");
        return holders;
    }
    int64_t padding = 0;
    String* text = nullptr;
};

class NativeClassRecordTest : public test::GcFixture {};

// Built in a frame of its own, so no word of the test's frame points at the String.
[[gnu::noinline]] test::HiddenAddress newHolderWithText() {
    Holder* holder = newObject<Holder>();
    holder->text = String::initFromCString("kept by the holder's own record");
    return test::HiddenAddress(holder);
}

TEST_F(NativeClassRecordTest, FieldsOfListedObjectsLiveWithoutGivingClassZeroOffsets) {
    const test::HiddenAddress holder = newHolderWithText();
    auto* object = static_cast<Holder*>(const_cast<void*>(holder.get()));
    const test::HiddenAddress text(object->text);
    const auto textOffset = reinterpret_cast<char*>(&object->text) - reinterpret_cast<char*>(object);
    object = nullptr;

    const Class& record = Holder::record().record();
    ASSERT_EQ(record.refCount, 1);
    EXPECT_EQ(record.refOffsets[0], textOffset);
    EXPECT_EQ(record.classId, 0u);
    EXPECT_STREQ(record.name, "Holder");
    EXPECT_EQ(Holder::record().liveCount(), 1);
    // The class table is untouched: its Object record has no reference fields.
    EXPECT_EQ(classTable().classById(0)->refOffsets, nullptr);

    // Only the hidden address refers to the holder: it is collected, its String survives this
    // collection as a root of the listed holder, and goes with the next one.
    collect();
    EXPECT_FALSE(registered(holder));
    EXPECT_EQ(Holder::record().liveCount(), 0);
    ASSERT_TRUE(registered(text));
    EXPECT_EQ(toCText(static_cast<String*>(const_cast<void*>(text.get()))),
              "kept by the holder's own record");
    collect();
    EXPECT_FALSE(registered(text));
    EXPECT_EQ(classTable().classById(0)->refOffsets, nullptr);
}

[[gnu::noinline]] Holder* newRootedHolder() {
    Holder* holder = newObject<Holder>();
    holder->text = String::initFromCString("text of a rooted holder");
    return holder;
}

Holder* g_rooted = nullptr;

TEST_F(NativeClassRecordTest, AReachableHoldersFieldsSurviveEveryCollection) {
    g_rooted = newRootedHolder();
    addRootSlot(reinterpret_cast<Object* const*>(&g_rooted));
    for (int i = 0; i < 3; ++i)
        collect();
    ASSERT_TRUE(manager().isRegisteredObject(g_rooted->text));
    EXPECT_EQ(toCText(g_rooted->text), "text of a rooted holder");
    g_rooted = nullptr;
    collect(gcflags::kFreeAll);
    EXPECT_EQ(Holder::record().liveCount(), 0);
}

} // namespace
} // namespace kelvra
