/*
 * Starts a MIDlet on an archive built in memory, then reads its properties back through
 * getAppProperty and System_getProperty. The archive has to be installed before init() runs,
 * because init() fills the properties table from app.jad. The two lookups differ: the MIDlet's
 * answer for an absent key depends on the selected variant, while the system lookup gives one
 * fixed text. The system tests also write to the string pool before System_staticInit, which
 * builds its table from those entries.
 */
#include "classlib/midlet/MIDlet.h"

#include "classlib/lang/SystemStatics.h"
#include "classlib/util/Hashtable.h"
#include "runtime/StringPool.h"
#include "tests/classlib/io/FilesFixture.h"

namespace kelvra::test {
namespace {

class MidletTest : public FilesFixture {
  protected:
    javax_microedition_midlet_MIDlet* startWith(const std::string& appJad) {
        installArchive({{"app.jad", bytes(appJad)}});
        return start();
    }
    // Kept apart from startWith so that a test can start on whatever archive is installed,
    // including one that has no app.jad.
    javax_microedition_midlet_MIDlet* start() {
        auto* midlet = newObject<javax_microedition_midlet_MIDlet>();
        midlet->init();
        return midlet;
    }
    std::u16string property(javax_microedition_midlet_MIDlet* midlet, const char* key) {
        return units(midlet->getAppProperty(javaString(key)));
    }
};

TEST_F(MidletTest, PropertyLinesParseAsKeyColonValue) {
    // The text mixes CRLF, LF and a lone CR at the end. A line splits at its first colon, so "c :
    // x:y" gives key "c" and value "x:y", and both sides are trimmed. Nine lines hold a colon, but
    // the second "Twice" replaces the first, which leaves 8 entries.
    javax_microedition_midlet_MIDlet* midlet = startWith("MIDlet-Name: Kelvra\r\n"
                                                         "\r\n"
                                                         "   Spaced Key   :   spaced value  \r\n"
                                                         "\n"
                                                         "c : x:y\n"
                                                         "no colon on this line\n"
                                                         "   \r\n"
                                                         "Empty:\r\n"
                                                         ":orphan value\n"
                                                         "Twice: first\n"
                                                         "Twice: second\n"
                                                         "Url: http://example.invalid:8080/x\r\n"
                                                         "Last: no newline\r");
    // init() also registers the new object as the program's current MIDlet.
    EXPECT_EQ(getStaticClass().midlet.midletInstance, midlet);
    struct Case {
        const char* key;
        const char16_t* value;
    } cases[] = {
        {"MIDlet-Name", u"Kelvra"},
        {"Spaced Key", u"spaced value"},
        {"c", u"x:y"},
        {"Empty", u""},
        {"", u"orphan value"},
        {"Twice", u"second"},
        {"Url", u"http://example.invalid:8080/x"},
        {"Last", u"no newline"},
        // The lookup itself is exact.
        {"midlet-name", u"PROPERTY VALUE EMPTY"},
        {" Spaced Key", u"PROPERTY VALUE EMPTY"},
        {"no colon on this line", u"PROPERTY VALUE EMPTY"},
        {"Absent", u"PROPERTY VALUE EMPTY"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(property(midlet, c.key), c.value) << c.key;
    // A line without ':' takes nothing from the lines after it.
    EXPECT_EQ(midlet->properties->size(), 8);
}

TEST_F(MidletTest, WithoutAppJadThePropertiesAreEmpty) {
    installArchive({{"other", bytes("x: y")}});
    javax_microedition_midlet_MIDlet* midlet = start();
    // The table exists even without app.jad, so a lookup takes the ordinary path for an absent
    // key.
    ASSERT_NE(midlet->properties, nullptr);
    EXPECT_EQ(midlet->properties->size(), 0);
    EXPECT_EQ(property(midlet, "x"), u"PROPERTY VALUE EMPTY");

    ResourceArchiveReset();
    installArchive({{"app.jad", {}}});
    EXPECT_EQ(start()->properties->size(), 0);
    EXPECT_NE(readAppJad(), nullptr) << "an empty file is an empty text";
}

TEST_F(MidletTest, AMissingKeyIsNullOnlyInTheOneThreadProgram) {
    for (const Variant* variant : {&vgaVariant(), &qvgaVariant()}) {
        SCOPED_TRACE(variant->program);
        // The variant is chosen before the MIDlet is created, so creation, parsing and lookup all
        // run under it.
        selectVariant(*variant);
        javax_microedition_midlet_MIDlet* midlet = startWith("Present: yes\n");
        EXPECT_EQ(property(midlet, "Present"), u"yes");
        String* absent = midlet->getAppProperty(javaString("Absent"));
        if (variant == &qvgaVariant())
            EXPECT_EQ(absent, nullptr);
        else
            EXPECT_EQ(units(absent), u"PROPERTY VALUE EMPTY");
        EXPECT_EQ(units(System_getProperty(javaString("Absent"))), u"PROPERTY VALUE EMPTY");
        // Each round installs its own app.jad, so this round's archive is dropped first.
        ResourceArchiveReset();
    }
}

TEST_F(MidletTest, SystemPropertiesAnswerTheMediaVersionAndTheirTable) {
    EXPECT_EQ(units(System_getProperty(javaString("some.key"))), u"PROPERTY VALUE EMPTY")
        << "before the table";
    // The pool entries are set first because System_staticInit takes the table's one key and value
    // from them.
    ObjectArray* pool = stringPool();
    (*pool)[pool::kSystemPropertyKey] = javaString("microedition.platform");
    (*pool)[pool::kSystemPropertyValue] = javaString("Kelvra");
    System_staticInit();
    SystemStatics& system = getStaticClass().system;
    ASSERT_NE(system.out, nullptr);
    EXPECT_EQ(system.out, system.err);
    EXPECT_EQ(system.props->size(), 1);
    // This key is answered outside the table, whose single entry is the platform.
    EXPECT_EQ(units(System_getProperty(javaString("microedition.media.version"))), u"1.0");
    EXPECT_EQ(units(System_getProperty(javaString("microedition.platform"))), u"Kelvra");
    // Only the first letter differs from the stored key: the comparison is exact in case.
    EXPECT_EQ(units(System_getProperty(javaString("Microedition.platform"))), u"PROPERTY VALUE EMPTY");
    EXPECT_EQ(units(System_getProperty(nullptr)), u"PROPERTY VALUE EMPTY");
    EXPECT_EQ(traces(), 1) << "a null key is reported";
}

} // namespace
} // namespace kelvra::test
