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

} // namespace

StaticClass& getStaticClass() {
    static StaticClass block;
    // The collector walks the root table of the one block for the rest of the process.
    static std::once_flag rooted;
    std::call_once(rooted, [] { ObjectManager::addRootProvider(visitStaticRoots); });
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
    block.roots.clear();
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
    StaticClass& block = getStaticClass();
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

} // namespace kelvra
