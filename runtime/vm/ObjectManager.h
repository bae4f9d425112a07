#pragma once
// The object manager keeps the list of every collectable object and runs the collector: a
// stop-the-world, non-moving mark and sweep. Objects are marked from exact roots (the root providers:
// static reference fields, the Application's references; the string pool; every thread's pending
// exception; the Thread objects of the thread table) and from a conservative scan of every registered
// thread's stack. Marking follows each class's registered reference fields and the elements of object
// arrays. A word that points anywhere inside a registered object keeps it alive, so interface
// sub-objects and field addresses held on a stack count as references.
//
// Creating the manager installs the registerObject and collect hooks; destroying it clears them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace kelvra {

class Object;
class Application;

// Collection flags.
namespace gcflags {
// An ordinary request: skipped within kMinInterval of the previous collection.
constexpr int32_t kOrdinary = 0;
// Any other value forces a collection; this one asks for nothing more.
constexpr int32_t kForced = 1;
// Free every object: no marking; every registered object is made collectable and swept.
constexpr int32_t kFreeAll = 2;
// Also keep the newest registered object (one being constructed while its allocation collects).
constexpr int32_t kMarkNewest = 8;
// The allocator's request when a pool is full: forced, and the newest object is kept.
constexpr int32_t kWhenFull = 9;
} // namespace gcflags

// Receives roots. Exact references may be null or point anywhere inside an object; ranges are
// scanned conservatively, word by word.
class RootVisitor {
  public:
    virtual void visit(const void* reference) = 0;
    virtual void visitRange(const void* from, const void* to) = 0;
    void visitSlot(Object* const* slot) { visit(*slot); }

  protected:
    ~RootVisitor() = default;
};

// Called during each marking collection with the world stopped; must not allocate collectable
// objects or wait for other threads.
using RootProvider = std::function<void(RootVisitor&)>;

class ObjectManager {
  public:
    // Milliseconds an ordinary request waits after the end of the previous collection.
    static constexpr uint32_t kMinInterval = 2000;
    // The object list's first capacity; it doubles when full.
    static constexpr size_t kFirstCapacity = 512;

    // Binds to the current object pool (create the pools first) and installs the hooks.
    explicit ObjectManager(Application* application = nullptr);
    // Clears the hooks. Registered objects are left as they are: collect with kFreeAll first.
    ~ObjectManager();
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    // The installed manager, or null.
    static ObjectManager* current();

    // Appends a fresh object-pool block (before its constructor runs).
    void registerObject(void* block);

    // One collection (ObjectManager::gc).
    void gc(int32_t flags);
    // A collection, then inWorld(context) while the world is still stopped: the allocator retries
    // and compacts the data pool there, so blocks move only while no other thread runs. On the
    // collecting thread itself (a destructor that allocates) it runs inWorld at once.
    void gcThen(int32_t flags, void (*inWorld)(void* context), void* context);

    // Marks the object and everything reachable from it (world stopped, during a collection).
    void markObject(const void* reference);

    // The registered object whose memory contains the address, or null.
    Object* objectContaining(const void* address) const;
    // Whether the address is the start of a registered object.
    bool isRegisteredObject(const void* address) const;
    int32_t objectCount();
    // Copies the object list (for tests and reports).
    std::vector<Object*> objects();
    // Finished collections (not counting skipped requests).
    uint64_t collectionCount() const { return m_collections; }

    // Prints "Memory allocation:", a line per class with live objects, the static block and the total.
    void memoryReport();
    // 8 bytes per object plus the extras the report counts (text and element bytes).
    int64_t totalObjectBytes();
    // Writes the heap in the "memdump.dat" layout to the file at a device path (mapped to the disk as every
    // file is); false when the file cannot be written.
    bool MemDump(const char* path);

    // Roots shared by every manager: providers stay until removed. Answers a handle for removal.
    static int32_t addRootProvider(RootProvider provider);
    static void removeRootProvider(int32_t handle);
    // The size the memory report prints for the static block.
    static void setStaticBlockSize(int32_t bytes);
    // The millisecond tick the throttle reads (tests inject a clock); null restores the system tick.
    static void setTickSource(uint32_t (*tick)());

  private:
    struct Collection;
    friend struct Collection;
    class Marker;

    void collect(Collection& collection, uintptr_t stackPointer);
    void markRoots(int32_t flags, uintptr_t stackPointer);
    void scanThreadStacks(uintptr_t ownStackPointer);
    void scanStackRange(uintptr_t from, uintptr_t to);
    void push(Object* object);
    void pushFromStack(Object* object);
    void drainMarkStack();
    void scanObject(Object* object);
    bool isMarked(const Object* object) const;
    Object* findObject(const void* address) const;
    Object* findObjectBelow(uintptr_t address) const;
    void sweep();
    void loadFieldTables();
    void setStartBit(const void* object, bool set);
    bool startBit(size_t unit) const;
    size_t payloadSizeOf(const Object* object) const;

    Application* m_application;
    const char* m_poolBase = nullptr;
    size_t m_poolSize = 0;
    // One bit per pool unit where a registered object starts: resolves interior pointers.
    std::vector<uint64_t> m_startBits;
    // One bit per pool unit where an object marked by the current collection starts; all clear between
    // collections.
    std::vector<uint64_t> m_markBits;
    // The largest registered payload, in units: bounds the backward search for an object start.
    size_t m_maxObjectUnits = 0;

    struct FieldTable {
        const int32_t* offsets = nullptr;
        int32_t count = 0;
    };
    std::vector<FieldTable> m_fieldTables; // by class id, for the current collection

    std::vector<Object*> m_objects;
    std::vector<Object*> m_markStack;
    std::vector<Object*> m_dead;
    std::recursive_mutex m_registrationLock;
    uint64_t m_collections = 0;
    int32_t m_objectArrayId = -1;
    // A collection runs on this thread (the one-thread program has no collecting-thread record).
    bool m_collecting = false;
    // The depth the device's fixed mark stack held; deeper marking is reported once per collection.
    static constexpr size_t kMarkStackReportDepth = 499;
    bool m_markStackReported = false;
};

} // namespace kelvra
