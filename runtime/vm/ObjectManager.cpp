#include "runtime/vm/ObjectManager.h"

#include <algorithm>
#include <atomic>
#include <map>

#include "host/Clock.h"
#include "host/Threads.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringBuffer.h"
#include "runtime/lang/Throwable.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ArgumentChecks.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/RuntimeHooks.h"
#include "runtime/vm/StackScan.h"
#include "runtime/vm/StringLiteralPool.h"
#include "runtime/vm/VirtualMemoryManager.h"
#include "runtime/vm/VmContext.h"

namespace kelvra {

namespace {

constexpr size_t kUnit = pool::kUnit;
constexpr size_t kBitsPerWord = 64;

ObjectManager* s_current = nullptr;

std::mutex& rootLock() {
    static std::mutex lock;
    return lock;
}
std::vector<std::pair<int32_t, RootProvider>>& rootProviders() {
    static std::vector<std::pair<int32_t, RootProvider>> providers;
    return providers;
}
int32_t s_nextRootHandle = 1;
std::atomic<int32_t> s_staticBlockSize{0};
std::atomic<uint32_t (*)()> s_tick{nullptr};

uint32_t tick() {
    auto source = s_tick.load();
    return source ? source() : host::realTickCount();
}

thread_local uintptr_t t_stackTop = 0;

// The top of the calling thread's stack: its slot's record, or asked once per thread; 0 when unknown.
uintptr_t ownStackTop(int32_t slot) {
    if (slot >= 0) return getVmContext().threads[slot].stackBase;
    if (!t_stackTop) t_stackTop = threadStackTop();
    return t_stackTop;
}

void hookRegister(void* block) {
    if (s_current) s_current->registerObject(block);
}
void hookCollect(int flags) {
    if (s_current) s_current->gc(flags);
}
void hookCollectThen(int flags, void (*inWorld)(void*), void* context) {
    if (s_current)
        s_current->gcThen(flags, inWorld, context);
    else if (inWorld)
        inWorld(context);
}

} // namespace

struct ObjectManager::Collection {
    ObjectManager* manager;
    int32_t flags;
    void (*inWorld)(void*);
    void* context;

    // Runs with the collecting thread's registers pushed above stackPointer.
    static void run(void* self, uintptr_t stackPointer) {
        auto& collection = *static_cast<Collection*>(self);
        collection.manager->collect(collection, stackPointer);
    }
};

class ObjectManager::Marker final : public RootVisitor {
  public:
    explicit Marker(ObjectManager& manager) : m_manager(manager) {}
    void visit(const void* reference) override {
        if (Object* object = m_manager.objectContaining(reference)) m_manager.push(object);
        m_manager.drainMarkStack();
    }
    void visitRange(const void* from, const void* to) override {
        m_manager.scanStackRange(reinterpret_cast<uintptr_t>(from), reinterpret_cast<uintptr_t>(to));
    }

  private:
    ObjectManager& m_manager;
};

ObjectManager::ObjectManager(Application* application) : m_application(application) {
    if (VirtualMemoryManager* objectPool = memoryManagers().objectPool) {
        m_poolBase = static_cast<const char*>(objectPool->base());
        m_poolSize = objectPool->heapSize();
        m_startBits.assign((m_poolSize / kUnit + kBitsPerWord - 1) / kBitsPerWord, 0);
        m_markBits.assign(m_startBits.size(), 0);
    }
    m_markStack.reserve(500);
    s_current = this;
    RuntimeHooks& hooks = runtimeHooks();
    hooks.registerObject = hookRegister;
    hooks.collect = hookCollect;
    hooks.collectThen = hookCollectThen;
}

ObjectManager::~ObjectManager() {
    RuntimeHooks& hooks = runtimeHooks();
    if (hooks.registerObject == hookRegister) hooks.registerObject = nullptr;
    if (hooks.collect == hookCollect) hooks.collect = nullptr;
    if (hooks.collectThen == hookCollectThen) hooks.collectThen = nullptr;
    if (s_current == this) s_current = nullptr;
}

ObjectManager* ObjectManager::current() {
    return s_current;
}

int32_t ObjectManager::addRootProvider(RootProvider provider) {
    std::lock_guard lock(rootLock());
    const int32_t handle = s_nextRootHandle++;
    rootProviders().emplace_back(handle, std::move(provider));
    return handle;
}

void ObjectManager::removeRootProvider(int32_t handle) {
    std::lock_guard lock(rootLock());
    auto& providers = rootProviders();
    std::erase_if(providers, [&](const auto& entry) { return entry.first == handle; });
}

void ObjectManager::setStaticBlockSize(int32_t bytes) {
    s_staticBlockSize = bytes;
}

void ObjectManager::setTickSource(uint32_t (*source)()) {
    s_tick = source;
}

// ---- The object list and the start bitmap ----

void ObjectManager::setStartBit(const void* object, bool set) {
    const size_t unit = static_cast<size_t>(static_cast<const char*>(object) - m_poolBase) / kUnit;
    const uint64_t bit = uint64_t{1} << (unit % kBitsPerWord);
    if (set)
        m_startBits[unit / kBitsPerWord] |= bit;
    else
        m_startBits[unit / kBitsPerWord] &= ~bit;
}

bool ObjectManager::startBit(size_t unit) const {
    return (m_startBits[unit / kBitsPerWord] >> (unit % kBitsPerWord)) & 1;
}

bool ObjectManager::isMarked(const Object* object) const {
    const size_t unit = static_cast<size_t>(reinterpret_cast<const char*>(object) - m_poolBase) / kUnit;
    return (m_markBits[unit / kBitsPerWord] >> (unit % kBitsPerWord)) & 1;
}

// The payload of an object-pool block follows its size word, which is negated while the block is used.
size_t ObjectManager::payloadSizeOf(const Object* object) const {
    const auto* block = reinterpret_cast<const char*>(object) - pool::kObjectHeaderSize;
    const int64_t sizeWord = *reinterpret_cast<const int64_t*>(block);
    if (sizeWord >= 0) return 0;
    return static_cast<size_t>(-sizeWord) - pool::kObjectHeaderSize;
}

void ObjectManager::registerObject(void* block) {
    const auto* address = static_cast<const char*>(block);
    if (!m_poolBase || address < m_poolBase || address >= m_poolBase + m_poolSize ||
        (address - m_poolBase) % kUnit != 0) {
        DebugPrintf("ObjectManager::registerObject(): %p is not a block of the object pool\n", block);
        return;
    }
    std::lock_guard lock(m_registrationLock);
    if (m_objects.capacity() == 0) m_objects.reserve(kFirstCapacity);
    m_objects.push_back(static_cast<Object*>(block));
    setStartBit(block, true);
    const size_t units = (payloadSizeOf(static_cast<Object*>(block)) + kUnit - 1) / kUnit;
    m_maxObjectUnits = std::max(m_maxObjectUnits, units);
}

// The nearest object start at or below the address, within the largest object size, that still
// covers the address.
// Most references point at the start of their object: that case stays inline in the marking loops.
[[gnu::always_inline]] inline Object* ObjectManager::findObject(const void* address) const {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_poolBase);
    if (a - base >= m_poolSize) return nullptr;
    if ((a - base) % kUnit == 0 && startBit((a - base) / kUnit)) return reinterpret_cast<Object*>(a);
    return findObjectBelow(a);
}

Object* ObjectManager::findObjectBelow(uintptr_t a) const {
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_poolBase);
    const size_t unit = (a - base) / kUnit;
    const size_t lowest = unit > m_maxObjectUnits ? unit - m_maxObjectUnits : 0;
    size_t word = unit / kBitsPerWord;
    uint64_t bits = m_startBits[word] & (~uint64_t{0} >> (kBitsPerWord - 1 - unit % kBitsPerWord));
    for (;;) {
        if (bits) {
            const size_t found = word * kBitsPerWord + (kBitsPerWord - 1 - __builtin_clzll(bits));
            if (found < lowest) return nullptr;
            auto* object = reinterpret_cast<Object*>(const_cast<char*>(m_poolBase) + found * kUnit);
            return a < reinterpret_cast<uintptr_t>(object) + payloadSizeOf(object) ? object : nullptr;
        }
        if (word == 0 || word * kBitsPerWord <= lowest) return nullptr;
        bits = m_startBits[--word];
    }
}

Object* ObjectManager::objectContaining(const void* address) const {
    return findObject(address);
}

bool ObjectManager::isRegisteredObject(const void* address) const {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_poolBase);
    if (a - base >= m_poolSize || (a - base) % kUnit != 0) return false;
    return startBit((a - base) / kUnit);
}

int32_t ObjectManager::objectCount() {
    std::lock_guard lock(m_registrationLock);
    return static_cast<int32_t>(m_objects.size());
}

std::vector<Object*> ObjectManager::objects() {
    std::lock_guard lock(m_registrationLock);
    return m_objects;
}

// ---- Collection ----

void ObjectManager::gc(int32_t flags) {
    gcThen(flags, nullptr, nullptr);
}

void ObjectManager::gcThen(int32_t flags, void (*inWorld)(void*), void* context) {
    MethodNameScope name("ObjectManager::gc()");
    if (isCollectingThread() || (m_collecting && getVmContext().stackBase != 0)) {
        // A destructor that allocates: the world is already stopped.
        if (inWorld) inWorld(context);
        return;
    }
    VmContext& vm = getVmContext();
    const uint32_t now = tick();
    {
        std::lock_guard lock(vm.threadTableLock);
        if (flags == gcflags::kOrdinary && now - vm.lastCollectionTick < kMinInterval) return;
        vm.lastCollectionTick = now;
    }
    Collection collection{this, flags, inWorld, context};
    kelvra_call_with_registers_spilled(&Collection::run, &collection);
}

void ObjectManager::collect(Collection& collection, uintptr_t stackPointer) {
    VmContext& vm = getVmContext();
    // On the one thread there is no world to stop.
    const bool oneThread = vm.stackBase != 0;
    // Waiting here for another collection counts as parked, with this stack scanned from stackPointer.
    if (!oneThread) SuspendAllThreads(vm, stackPointer);
    m_collecting = true;
    m_markStackReported = false;
    const bool freeAll = (collection.flags & gcflags::kFreeAll) != 0;
    // Without the top of its own stack the collector cannot see what this thread holds: it frees
    // nothing rather than scan from a guessed address.
    const bool stackKnown = freeAll || oneThread || ownStackTop(currentThreadSlot()) != 0;
    if (!stackKnown)
        DebugPrintf("ObjectManager::gc(): the top of the collecting thread's stack is unknown; nothing is "
                    "freed\n");
    if (stackKnown) {
        std::lock_guard lock(m_registrationLock);
        loadFieldTables();
        if (freeAll) {
            for (Object* object : m_objects)
                object->setCollectable(true);
        } else {
            markRoots(collection.flags, stackPointer);
        }
        sweep();
    }
    // Destructors run outside the registration lock: they may allocate.
    for (Object* object : m_dead) {
        // A block registered but never constructed has no table to call through.
        if (*reinterpret_cast<void* const*>(object) != nullptr) object->destroy();
        object->setClassId(header::kFreedClassId);
        freeDataBlock(object);
    }
    m_dead.clear();
    if (collection.inWorld) collection.inWorld(collection.context);
    ++m_collections;
    {
        std::lock_guard lock(vm.threadTableLock);
        vm.lastCollectionTick = tick();
    }
    m_collecting = false;
    if (!oneThread) ResumeAllThreads(vm);
}

// Marks live in a bitmap beside the pool, not in the headers: marking reads each live object once and
// writes none, and the sweep reads no object that is still marked.
[[gnu::always_inline]] inline void ObjectManager::push(Object* object) {
    const size_t unit = static_cast<size_t>(reinterpret_cast<const char*>(object) - m_poolBase) / kUnit;
    uint64_t& word = m_markBits[unit / kBitsPerWord];
    const uint64_t bit = uint64_t{1} << (unit % kBitsPerWord);
    if (word & bit) return;
    word |= bit;
    m_markStack.push_back(object);
}

[[gnu::always_inline]] inline void ObjectManager::scanObject(Object* object) {
    const int32_t id = object->classId();
    if (id == m_objectArrayId) {
        // Read through the Array base: an array whose constructor is still allocating its elements
        // (parked at that allocation, or collecting for it) is an Array, not yet an ObjectArray.
        auto* array = static_cast<Array*>(object);
        auto* elements = static_cast<Object* const*>(array->rawData());
        if (!elements) return;
        for (int32_t i = 0; i < array->m_length; ++i)
            if (Object* target = findObject(elements[i])) push(target);
        return;
    }
    if (id < 0 || static_cast<size_t>(id) >= m_fieldTables.size()) return;
    const FieldTable& table = m_fieldTables[static_cast<size_t>(id)];
    const char* fields = reinterpret_cast<const char*>(object);
    for (int32_t i = 0; i < table.count; ++i) {
        const void* reference = *reinterpret_cast<const void* const*>(fields + table.offsets[i]);
        if (Object* target = findObject(reference)) push(target);
    }
}

// Out of line: the stack scan is built without instrumentation and must not take in push's.
void ObjectManager::pushFromStack(Object* object) {
    push(object);
}

// An explicit stack that grows as needed: no recursion, and no reference is dropped for lack of room.
// Objects leave the stack through a short queue and are prefetched on entering it, so the scan of
// one object overlaps the memory reads of the next few.
void ObjectManager::drainMarkStack() {
    constexpr size_t kAhead = 8;
    Object* queue[kAhead];
    size_t head = 0, queued = 0;
    for (;;) {
        if (queued < kAhead && !m_markStack.empty()) {
            // The stack grows past the device's 499 entries; the one-thread program says so once.
            if (m_markStack.size() >= kMarkStackReportDepth && !m_markStackReported) {
                m_markStackReported = true;
                reportCheck("");
            }
            Object* next = m_markStack.back();
            m_markStack.pop_back();
            __builtin_prefetch(next);
            queue[(head + queued) % kAhead] = next;
            ++queued;
            continue;
        }
        if (queued == 0) return;
        Object* object = queue[head];
        head = (head + 1) % kAhead;
        --queued;
        scanObject(object);
    }
}

void ObjectManager::markObject(const void* reference) {
    if (Object* object = objectContaining(reference)) push(object);
    drainMarkStack();
}

void ObjectManager::markRoots(int32_t flags, uintptr_t stackPointer) {
    Marker marker(*this);
    {
        std::lock_guard lock(rootLock());
        for (auto& [handle, provider] : rootProviders())
            provider(marker);
    }
    markObject(*stringPoolField());
    forEachExceptionState(
        [](ThreadExceptionState& state, void* self) {
            static_cast<ObjectManager*>(self)->markObject(state.pendingException);
        },
        this);
    scanThreadStacks(stackPointer);
    if ((flags & gcflags::kMarkNewest) && !m_objects.empty()) markObject(m_objects.back());
}

void ObjectManager::scanThreadStacks(uintptr_t ownStackPointer) {
    if (const uintptr_t base = getVmContext().stackBase; base != 0) {
        scanStackRange(ownStackPointer, base);
        return;
    }
    struct Range {
        uintptr_t from;
        uintptr_t to;
    };
    std::vector<Range> ranges;
    std::vector<Object*> threads;
    VmContext& vm = getVmContext();
    const int32_t self = currentThreadSlot();
    {
        std::lock_guard lock(vm.threadTableLock);
        for (int32_t i = 0; i < kMaxThreadSlots; ++i) {
            const ThreadSlot& slot = vm.threads[i];
            if (!slot.occupied) continue;
            // A registered Thread's object lives while its thread runs, whatever its header says.
            if (slot.thread) threads.push_back(reinterpret_cast<Object*>(slot.thread));
            if (i == self || slot.stackBase == 0 || slot.gcStackPointer >= slot.stackBase) continue;
            ranges.push_back({slot.gcStackPointer, slot.stackBase});
        }
    }
    ranges.push_back({ownStackPointer, ownStackTop(self)});
    for (Object* thread : threads)
        markObject(thread);
    for (const Range& range : ranges)
        scanStackRange(range.from, range.to);
}

// Reads other frames' raw words, red zones included, and words of threads parked in a safe region that
// may still be writing them: a changed word is harmless to a conservative scan. So it is kept free of
// instrumentation and is never inlined into instrumented code.
[[gnu::noinline]] __attribute__((no_sanitize("address", "undefined", "thread"))) void
ObjectManager::scanStackRange(uintptr_t from, uintptr_t to) {
    if (from > to) std::swap(from, to);
    from = (from + sizeof(uintptr_t) - 1) & ~(sizeof(uintptr_t) - 1);
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_poolBase);
    for (uintptr_t at = from; at + sizeof(uintptr_t) <= to; at += sizeof(uintptr_t)) {
        const uintptr_t word = *reinterpret_cast<const volatile uintptr_t*>(at);
        if (word - base >= m_poolSize) continue;
        if (Object* object = objectContaining(reinterpret_cast<const void*>(word))) {
            pushFromStack(object);
        }
    }
    drainMarkStack();
}

// Registered but unmarked objects are found from the two bitmaps, a word per 64 pool units, without
// reading any object; only when there are some does the list get walked. The walk goes from the last
// entry down: a dead entry takes the list's last entry, which has already been seen. The marks are
// cleared on the way for the next collection.
void ObjectManager::sweep() {
    bool anyUnmarked = false;
    for (size_t w = 0; w < m_startBits.size(); ++w) {
        if (m_startBits[w] & ~m_markBits[w]) {
            anyUnmarked = true;
            break;
        }
    }
    if (anyUnmarked) {
        for (size_t i = m_objects.size(); i-- > 0;) {
            Object* object = m_objects[i];
            if (isMarked(object) || !object->isCollectable()) continue;
            m_objects[i] = m_objects.back();
            m_objects.pop_back();
            setStartBit(object, false);
            m_dead.push_back(object);
        }
    }
    std::fill(m_markBits.begin(), m_markBits.end(), 0);
}

// The reference fields of every class, read once per collection rather than per object.
void ObjectManager::loadFieldTables() {
    ClassTable& table = classTable();
    m_objectArrayId = table.idOf(Cls::ObjectArray);
    m_fieldTables.assign(static_cast<size_t>(table.count()), FieldTable{});
    for (int32_t id = 0; id < table.count(); ++id) {
        const Class* record = table.classById(id);
        if (record && record->refOffsets)
            m_fieldTables[static_cast<size_t>(id)] = {record->refOffsets, record->refCount};
    }
}

// ---- Reports ----

namespace {

// Bytes an object holds besides its block: its text or its elements.
int64_t extraBytes(Object* object) {
    const Cls cls = classTable().clsOf(object->classId());
    if (cls == Cls::String) return static_cast<String*>(object)->length();
    if (cls == Cls::StringBuffer) return static_cast<StringBuffer*>(object)->m_length;
    if (cls >= Cls::ObjectArray && cls <= Cls::Long64Array) {
        auto* array = static_cast<Array*>(object);
        return int64_t{array->m_length} * array->elementSize();
    }
    return 0;
}

} // namespace

void ObjectManager::memoryReport() {
    std::lock_guard lock(m_registrationLock);
    struct Usage {
        int64_t bytes = 0;
        int32_t count = 0;
    };
    std::map<int32_t, Usage> byClass;
    int64_t total = 0;
    for (Object* object : m_objects) {
        const int64_t bytes =
            static_cast<int64_t>(payloadSizeOf(object) + pool::kObjectHeaderSize) + extraBytes(object);
        Usage& usage = byClass[object->classId()];
        usage.bytes += bytes;
        ++usage.count;
        total += bytes;
    }
    DebugPrintf("Memory allocation:\n");
    for (const auto& [id, usage] : byClass) {
        const Class* record = classTable().classById(id);
        DebugPrintf("\t%s: %d (%d)\n", record && record->name ? record->name : "?",
                    static_cast<int>(usage.bytes), usage.count);
    }
    const int32_t staticSize = s_staticBlockSize;
    DebugPrintf("\tStaticClass: %d\n", staticSize);
    DebugPrintf("\tTOTAL: %d (%d)\n", static_cast<int>(total + staticSize),
                static_cast<int>(m_objects.size()));
}

int64_t ObjectManager::totalObjectBytes() {
    std::lock_guard lock(m_registrationLock);
    int64_t total = 0;
    for (Object* object : m_objects)
        total += 8 + extraBytes(object);
    return total;
}

} // namespace kelvra
