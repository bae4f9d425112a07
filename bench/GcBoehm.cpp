// bench_gc's comparison with the Boehm-Demers-Weiser collector (libgc, linked by the benchmarks only):
// one graph plan of objects with 2 to 8 reference fields, arrays of references and strings, built once in
// our pools and once in libgc's heap, about 2, 10 and 20 MB of live data; a full collection of each in
// the same process. Everything stays alive, so each run marks and sweeps the whole graph.
//
// "MB of live data" is the graph's size in our pools (objects and element blocks, block headers
// included) for both sides, so ms per MB compare as the times do. libgc marks with one thread here, as
// our collector does; its own count of the heap in use is shown beside it.
#include "bench/GcBoehm.h"

// The thread-aware interface, for the marker count.
#define GC_THREADS
#include <gc/gc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/lang/String.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/VirtualMemoryManager.h"

namespace kelvra::bench {
namespace {

// ---- The plan: what to build, the same for both heaps ----

enum class Kind : uint8_t { Node, Array, String };

// Item i of the plan. A node's reference 0 is the node before it in its chain (so the chain head reaches
// every node) and, after an array or a string, reference 1 is that item (so it stays reachable); the
// other references point back at random items of the same chain, or nowhere.
struct Item {
    Kind kind;
    int32_t size; // reference fields, elements or characters
    std::vector<int32_t> refs;
};

constexpr int32_t kChainItems = 1000;

struct Plan {
    std::vector<Item> items;
    std::vector<int32_t> heads; // the last node of each chain
};

class Random {
  public:
    uint32_t next() { return m_state = m_state * 1664525u + 1013904223u; }
    int32_t below(int32_t n) { return int32_t((next() >> 8) % uint32_t(n)); }

  private:
    uint32_t m_state = 2024;
};

// An estimate of an item's bytes, used only to decide how many items make the wanted size.
size_t estimatedBytes(const Item& item);

Plan makePlan(size_t bytes) {
    Plan plan;
    Random random;
    size_t total = 0;
    while (total < bytes) {
        const int32_t first = int32_t(plan.items.size());
        int32_t previousNode = -1, pendingLeaf = -1;
        for (int32_t n = 0; n < kChainItems; ++n) {
            const int32_t index = int32_t(plan.items.size());
            const int32_t roll = random.below(100);
            Item item;
            // A chain ends on a node, and no two leaves come in a row, so every leaf has a node after it.
            if (n + 1 < kChainItems && pendingLeaf < 0 && roll < 8) {
                item.kind = Kind::Array;
                item.size = 8 + random.below(25);
                for (int32_t e = 0; e < item.size; ++e)
                    item.refs.push_back(index > first ? first + random.below(index - first) : -1);
            } else if (n + 1 < kChainItems && pendingLeaf < 0 && roll < 20) {
                item.kind = Kind::String;
                item.size = 4 + random.below(37);
            } else {
                item.kind = Kind::Node;
                item.size = 2 + random.below(7);
                item.refs.assign(size_t(item.size), -1);
                item.refs[0] = previousNode;
                item.refs[1] = pendingLeaf;
                for (int32_t f = pendingLeaf < 0 ? 1 : 2; f < item.size; ++f)
                    if (index > first && random.below(5) != 0)
                        item.refs[size_t(f)] = first + random.below(index - first);
                previousNode = index;
            }
            pendingLeaf = item.kind == Kind::Node ? -1 : index;
            total += estimatedBytes(item);
            plan.items.push_back(std::move(item));
        }
        plan.heads.push_back(previousNode);
    }
    return plan;
}

// ---- Our side ----

// A node with N reference fields. Each N is its own class, as reference offsets are kept per class; the
// classes borrowed here are ones nothing else in bench_gc makes.
constexpr Cls kNodeClasses[] = {Cls::java_lang_Integer, Cls::java_lang_Long,      Cls::java_lang_Float,
                                Cls::java_lang_Boolean, Cls::java_lang_Character, Cls::java_util_Date,
                                Cls::java_util_Random};

template <int N> class Node : public Object {
  public:
    Node() : Object(kNodeClasses[N - 2]) {
        void* fields[N];
        for (int i = 0; i < N; ++i)
            fields[i] = &refs[i];
        registerReferenceFields(this, fields, N);
    }
    Object* refs[N] = {};
    int32_t value = N;
};

// A new node whose N fields are targets[0 .. N - 1]; null when the pool is full.
template <int N> Object* newNode(Object* const* targets) {
    auto* node = newObject<Node<N>>();
    if (node) std::copy(targets, targets + N, node->refs);
    return node;
}

Object* newNodeOf(int32_t fields, Object* const* targets) {
    using Make = Object* (*)(Object* const*);
    static constexpr Make makers[] = {newNode<2>, newNode<3>, newNode<4>, newNode<5>,
                                      newNode<6>, newNode<7>, newNode<8>};
    return makers[fields - 2](targets);
}

size_t estimatedBytes(const Item& item) {
    switch (item.kind) {
    case Kind::Node:
        return sizeof(Object) + 8 * size_t(item.size) + 24;
    case Kind::Array:
        return sizeof(ObjectArray) + 8 * size_t(item.size) + 32;
    default:
        return sizeof(String) + (item.size > String::kMaxInlineLength ? 2 * size_t(item.size) + 24 : 0) + 16;
    }
}

std::u16string textOf(int32_t length) {
    std::u16string text;
    for (int32_t i = 0; i < length; ++i)
        text += char16_t(u'a' + i % 26);
    return text;
}

struct OurGraph {
    std::unique_ptr<ObjectManager> manager;
    ObjectArray* roots = nullptr;
    int32_t rootHandle = 0;
    int64_t objects = 0;
    double liveMB = 0;

    explicit OurGraph(const Plan& plan, size_t megabytes) {
        const size_t bytes = megabytes << 20;
        createMemoryManagers(bytes + bytes / 2 + (1 << 20), bytes / 2 + (1 << 20));
        manager = std::make_unique<ObjectManager>();
        roots = newObjectArray(nullptr, int32_t(plan.heads.size()));
        rootHandle = ObjectManager::addRootProvider([this](RootVisitor& visitor) { visitor.visit(roots); });
        std::vector<Object*> made(plan.items.size());
        for (size_t i = 0; i < plan.items.size(); ++i) {
            const Item& item = plan.items[i];
            auto target = [&](int32_t k) { return k < 0 ? nullptr : made[size_t(k)]; };
            if (item.kind == Kind::Node) {
                Object* targets[8];
                for (int32_t f = 0; f < item.size; ++f)
                    targets[f] = target(item.refs[size_t(f)]);
                made[i] = newNodeOf(item.size, targets);
                if (!made[i]) std::abort();
            } else if (item.kind == Kind::Array) {
                ObjectArray* array = newObjectArray(nullptr, item.size);
                if (!array) std::abort();
                for (int32_t e = 0; e < item.size; ++e)
                    (*array)[e] = target(item.refs[size_t(e)]);
                made[i] = array;
            } else {
                const std::u16string text = textOf(item.size);
                made[i] = String::initFromUnits(text.data(), 0, item.size);
                if (!made[i]) std::abort();
            }
        }
        for (size_t c = 0; c < plan.heads.size(); ++c)
            (*roots)[int32_t(c)] = made[size_t(plan.heads[c])];
        objects = manager->objectCount();
        const MemoryManagers& pools = memoryManagers();
        liveMB = double(pools.objectPool->heapUsed() + pools.dataPool->heapUsed()) / (1 << 20);
    }
    ~OurGraph() {
        ObjectManager::removeRootProvider(rootHandle);
        manager.reset();
        destroyMemoryManagers();
    }
};

// ---- libgc's side: the same items at the same sizes, references in the words after two header words ----

void** g_boehmRoots = nullptr; // static data, which libgc scans for roots

void startBoehm() {
    static const bool started = [] {
        GC_set_markers_count(1);
        GC_INIT();
        return true;
    }();
    (void)started;
}

void** boehmWords(size_t bytes, bool pointerFree = false) {
    void* memory = pointerFree ? GC_MALLOC_ATOMIC(bytes) : GC_MALLOC(bytes);
    if (!memory) std::abort();
    return static_cast<void**>(memory);
}

template <int N> constexpr size_t nodeSize() {
    return sizeof(Node<N>);
}

size_t nodeSizeOf(int32_t fields) {
    static constexpr size_t sizes[] = {nodeSize<2>(), nodeSize<3>(), nodeSize<4>(), nodeSize<5>(),
                                       nodeSize<6>(), nodeSize<7>(), nodeSize<8>()};
    return sizes[fields - 2];
}

void buildBoehmGraph(const Plan& plan) {
    startBoehm();
    GC_disable();
    g_boehmRoots = boehmWords(plan.heads.size() * sizeof(void*));
    std::vector<void**> made(plan.items.size());
    for (size_t i = 0; i < plan.items.size(); ++i) {
        const Item& item = plan.items[i];
        auto target = [&](int32_t k) -> void* { return k < 0 ? nullptr : made[size_t(k)]; };
        if (item.kind == Kind::Node) {
            void** node = boehmWords(nodeSizeOf(item.size));
            for (int32_t f = 0; f < item.size; ++f)
                node[2 + f] = target(item.refs[size_t(f)]);
            made[i] = node;
        } else if (item.kind == Kind::Array) {
            void** array = boehmWords(sizeof(ObjectArray));
            void** elements = boehmWords(size_t(item.size) * sizeof(void*));
            for (int32_t e = 0; e < item.size; ++e)
                elements[e] = target(item.refs[size_t(e)]);
            array[2] = elements;
            made[i] = array;
        } else {
            void** string = boehmWords(sizeof(String));
            if (item.size > String::kMaxInlineLength)
                string[2] = boehmWords(size_t(item.size + 1) * sizeof(char16_t), true);
            made[i] = string;
        }
    }
    for (size_t c = 0; c < plan.heads.size(); ++c)
        g_boehmRoots[c] = made[size_t(plan.heads[c])];
    GC_enable();
}

// ---- The benchmarks ----

constexpr int64_t kSizes[] = {2, 10, 20};

const Plan& planFor(int64_t megabytes) {
    static std::map<int64_t, Plan> plans;
    auto it = plans.find(megabytes);
    if (it == plans.end()) it = plans.emplace(megabytes, makePlan(size_t(megabytes) << 20)).first;
    return it->second;
}

// The live MB of each size as our pools count them; libgc's run divides by the same figure.
std::map<int64_t, double>& liveMB() {
    static std::map<int64_t, double> table;
    return table;
}

std::string nameOf(const char* side, int64_t megabytes) {
    return std::string("gcGraph/") + side + "/" + std::to_string(megabytes) + "MB";
}

template <class Collect> double timedRuns(benchmark::State& state, Collect collect) {
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        collect();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds / double(state.iterations());
}

void ourCollection(benchmark::State& state, int64_t megabytes) {
    selectVariant(vgaVariant());
    OurGraph graph(planFor(megabytes), size_t(megabytes));
    const double perRun = timedRuns(state, [&] { graph.manager->gc(gcflags::kWhenFull); });
    if (graph.manager->objectCount() != graph.objects) state.SkipWithError("a live object was freed");
    liveMB()[megabytes] = graph.liveMB;
    state.counters["live_MB"] = graph.liveMB;
    state.counters["objects"] = double(graph.objects);
    state.counters["ms_per_MB"] = perRun * 1e3 / graph.liveMB;
}

void boehmCollection(benchmark::State& state, int64_t megabytes) {
    auto live = liveMB().find(megabytes);
    if (live == liveMB().end()) {
        state.SkipWithError("our side of this size did not run");
        for (auto _ : state) {
        }
        return;
    }
    buildBoehmGraph(planFor(megabytes));
    GC_gcollect();
    const size_t used = GC_get_memory_use();
    const double perRun = timedRuns(state, [] { GC_gcollect(); });
    if (GC_get_memory_use() < used) state.SkipWithError("a live object was freed");
    state.counters["live_MB"] = live->second;
    state.counters["libgc_MB"] = double(used) / (1 << 20);
    state.counters["ms_per_MB"] = perRun * 1e3 / live->second;
    g_boehmRoots = nullptr; // the next size starts from an empty graph
    GC_gcollect();
}

// Ours first for each size, so libgc's runs find the live size they divide by.
const bool g_registered = [] {
    for (int64_t megabytes : kSizes) {
        benchmark::RegisterBenchmark(nameOf("kelvra", megabytes).c_str(), ourCollection, megabytes)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(nameOf("boehm", megabytes).c_str(), boehmCollection, megabytes)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

void printBoehmRatios(const RatioReporter& reporter) {
    for (int64_t megabytes : kSizes) {
        const std::string label =
            "full collection, " + std::to_string(megabytes) + " MB graph, ms/MB / boehm";
        reporter.printRatio(label.c_str(), nameOf("kelvra", megabytes), nameOf("boehm", megabytes));
    }
}

} // namespace kelvra::bench
