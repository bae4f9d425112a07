// The sample sound pack of each program: kelvra_qvga's holds every sound its level loads and releases
// preload and its play sounds read.
#include <gtest/gtest.h>

#include <set>

#include "tests/tools/support/PackEntries.h"
#include "tools/lib/DataSet.h"

#ifndef KELVRA_SOURCE_DIR
#define KELVRA_SOURCE_DIR "."
#endif

namespace kelvra::tools {
namespace {

std::set<int> soundIds(const char* program) {
    for (ManifestEntry entry : loadManifest(sampleManifestPath(KELVRA_SOURCE_DIR))) {
        if (entry.kind != "sound-pack") continue;
        entry.settings["program"] = program;
        const auto files = builtinEntryKinds().at(entry.kind)(entry);
        EXPECT_EQ(files.size(), 1u);
        std::set<int> ids;
        const auto entries = testing::readSingleFilePack(files.at(0).data);
        for (size_t id = 0; id < entries.size(); ++id)
            if (!entries[id].data.empty()) ids.insert(int(id));
        return ids;
    }
    ADD_FAILURE() << "the manifest has no sound pack";
    return {};
}

TEST(QvgaSoundPackTest, EachProgramHoldsTheSoundsItReads) {
    EXPECT_EQ(soundIds("kelvra_vga"), (std::set<int>{6, 25}));
    // Level loads preload 4, 6, 7, 13, 20, 23 and the level's tune (16, 17 or 22); play-mode-1 loads 24;
    // releases 6 and 25.
    EXPECT_EQ(soundIds("kelvra_qvga"), (std::set<int>{4, 6, 7, 13, 16, 17, 20, 22, 23, 24, 25}));
}

} // namespace
} // namespace kelvra::tools
