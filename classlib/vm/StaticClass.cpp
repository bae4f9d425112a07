#include "classlib/vm/StaticClass.h"

#include <algorithm>
#include <mutex>

#include "classlib/lcdui/FontCache.h"
#include "runtime/lang/Runtime.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

std::vector<StaticRootSource>& rootSources() {
    static std::vector<StaticRootSource> sources;
    return sources;
}

void visitStaticRoots(RootVisitor& visitor) {
    for (void* const* field : getStaticClass().roots)
        visitor.visit(*field);
}

void fillRootTable(StaticClass& block) {
    StaticRootTable& roots = block.roots;
    roots.clear();
    roots.add(&block.system.out);
    roots.add(&block.system.err);
    roots.add(&block.system.props);
    roots.add(&block.boolean.TRUE);
    roots.add(&block.boolean.FALSE);
    roots.add(&block.archive.archiveFile);
    roots.add(&block.archive.archiveNames);
    roots.add(&block.archive.archiveOffsets);
    roots.add(&block.archive.archiveSizes);
    roots.add(&block.midlet.midletInstance);
    roots.add(StaticClass::stringPoolField());
    roots.add(&java_lang_Runtime::currentRuntime);
    for (StaticRootSource source : rootSources())
        source(roots);
}

} // namespace

StaticClass& getStaticClass() {
    static StaticClass block;
    // The collector walks the root table of the one block for the rest of the process. The block's
    // own fields are in it from the start: the archive index is read (for the string pool) before
    // the static initialiser fills the table, and a collection in between must not free it.
    static std::once_flag rooted;
    std::call_once(rooted, [] {
        fillRootTable(block);
        ObjectManager::addRootProvider(visitStaticRoots);
    });
    return block;
}

ObjectManager* getObjectManager() {
    return ObjectManager::current();
}

ObjectArray** StaticClass::stringPoolField() {
    return kelvra::stringPoolField();
}

void clearStaticClass() {
    StaticClass& block = getStaticClass();
    block.system = {};
    block.boolean = {};
    block.archive = {};
    block.midlet = {};
    block.screen = {};
    // Filled afresh rather than emptied, so the block's fields stay roots (see getStaticClass).
    fillRootTable(block);
    block.classes = nullptr;
    setStringPool(nullptr);
    // The Font class's statics live beside the block (they are made on first use) but end with it.
    clearFontStatics();
}

void addStaticRootSource(StaticRootSource source) {
    auto& sources = rootSources();
    if (source && std::find(sources.begin(), sources.end(), source) == sources.end())
        sources.push_back(source);
}

void removeStaticRootSource(StaticRootSource source) {
    auto& sources = rootSources();
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

void fillStaticRootTable() {
    fillRootTable(getStaticClass());
}

} // namespace kelvra
