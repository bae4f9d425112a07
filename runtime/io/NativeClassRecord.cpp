#include "runtime/io/NativeClassRecord.h"

#include <algorithm>

#include "runtime/vm/Object.h"
#include "runtime/vm/ObjectManager.h"

namespace kelvra {

// Every record, and the one root provider that visits the fields of their live objects.
struct NativeClassRecords {
    std::mutex lock;
    std::vector<NativeClassRecord*> records;

    static NativeClassRecords& instance() {
        static NativeClassRecords all;
        return all;
    }

    void enlist(NativeClassRecord* record) {
        // Installed once for the process (providers are shared by every object manager), and before
        // the lock is taken: a collection holds the providers' lock while it calls this provider.
        static const int32_t provider =
            ObjectManager::addRootProvider([](RootVisitor& roots) { instance().visit(roots); });
        (void)provider;
        std::lock_guard hold(lock);
        records.push_back(record);
    }

    void visit(RootVisitor& roots) {
        std::lock_guard hold(lock);
        for (NativeClassRecord* each : records) {
            std::lock_guard holdRecord(each->m_lock);
            for (Object* object : each->m_live) {
                const char* base = reinterpret_cast<const char*>(object);
                for (int32_t offset : each->m_offsets)
                    roots.visit(*reinterpret_cast<const void* const*>(base + offset));
            }
        }
    }
};

NativeClassRecord::NativeClassRecord(const char* name) {
    m_record.name = name;
    m_record.classId = 0;
    m_record.superId = header::kFreedClassId;
    NativeClassRecords::instance().enlist(this);
}

void NativeClassRecord::add(Object* object, void* const* fieldAddresses, int32_t count) {
    std::lock_guard hold(m_lock);
    if (m_offsets.empty()) {
        const auto base = reinterpret_cast<uintptr_t>(object);
        for (int32_t i = 0; i < count; ++i)
            m_offsets.push_back(static_cast<int32_t>(reinterpret_cast<uintptr_t>(fieldAddresses[i]) - base));
        m_record.refOffsets = m_offsets.data();
        m_record.refCount = static_cast<int32_t>(m_offsets.size());
    }
    m_live.push_back(object);
}

void NativeClassRecord::remove(Object* object) {
    std::lock_guard hold(m_lock);
    auto at = std::find(m_live.begin(), m_live.end(), object);
    if (at == m_live.end()) return;
    *at = m_live.back();
    m_live.pop_back();
}

int32_t NativeClassRecord::liveCount() {
    std::lock_guard hold(m_lock);
    return static_cast<int32_t>(m_live.size());
}

} // namespace kelvra
