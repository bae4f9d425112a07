#include "runtime/vm/CMemory.h"

#include <cstring>
#include <new>

#include "runtime/platform/Debug.h"
#include "runtime/vm/RuntimeHooks.h"

namespace kelvra {

namespace {

void reportFault(const char* text) {
    DebugPrintf("%s\n", text);
    printStackTrace();
}

} // namespace

CMemory::CMemory(size_t size) : m_size(size & ~(kUnit - 1)) {
    m_buffer = static_cast<char*>(::operator new(m_size == 0 ? kUnit : m_size));
    if (m_size < kHeaderSize + kUnit) return; // too small for a single node: every Malloc fails
    m_pMemHead = m_pMemTail = reinterpret_cast<Node*>(m_buffer);
    *m_pMemHead = Node{nullptr, nullptr, m_size - kHeaderSize};
}

CMemory::~CMemory() {
    ::operator delete(m_buffer);
}

void* CMemory::Malloc(size_t request) {
    // The device rounded (request + 7) down to its 4-byte unit, which left a spare word; on this host
    // the unit is 8, so the same expression is an exact round-up.
    size_t need = request == 0 ? kUnit : (request + kUnit - 1) & ~(kUnit - 1);
    Node* best = nullptr;
    if (request <= m_size) {
        for (Node* node = m_pMemHead; node; node = node->pNext) {
            if (node->size < need || (best && node->size >= best->size)) continue;
            best = node;
            if (node->size == need) break;
        }
    }
    if (!best) {
        reportFault("CMemory::Malloc");
        return nullptr;
    }
    size_t remainder = best->size - need;
    if (remainder < kMinSplitRemainder) {
        (best->pPrev ? best->pPrev->pNext : m_pMemHead) = best->pNext;
        (best->pNext ? best->pNext->pPrev : m_pMemTail) = best->pPrev;
    } else {
        // The front is handed out; the rest takes the node's place in the list.
        Node* rest = reinterpret_cast<Node*>(reinterpret_cast<char*>(best) + kHeaderSize + need);
        *rest = Node{best->pPrev, best->pNext, remainder - kHeaderSize};
        (rest->pPrev ? rest->pPrev->pNext : m_pMemHead) = rest;
        (rest->pNext ? rest->pNext->pPrev : m_pMemTail) = rest;
        best->size = need;
    }
    best->pPrev = best->pNext = nullptr;
    char* payload = reinterpret_cast<char*>(best) + kHeaderSize;
    std::memset(payload, 0, best->size);
    return payload;
}

// The last free node below node, when node lies wholly between it and its successor; null otherwise
// (node overlaps a free node, or nothing lies below it).
CMemory::Node* CMemory::GetAfterFragment(const Node* node) const {
    Node* after = nullptr;
    for (Node* candidate = m_pMemHead; candidate && candidate < node; candidate = candidate->pNext)
        after = candidate;
    if (!after || endOf(after) > reinterpret_cast<const char*>(node)) return nullptr;
    if (after->pNext && endOf(node) > reinterpret_cast<char*>(after->pNext)) return nullptr;
    return after;
}

void CMemory::mergeWithNext(Node* node) {
    Node* next = node->pNext;
    if (!next || endOf(node) != reinterpret_cast<char*>(next)) return;
    node->size += kHeaderSize + next->size;
    node->pNext = next->pNext;
    (next->pNext ? next->pNext->pPrev : m_pMemTail) = node;
}

bool CMemory::Free(void* payload) {
    if (!payload) return false;
    char* address = static_cast<char*>(payload);
    if (address < m_buffer + kHeaderSize || address >= m_buffer + m_size || (address - m_buffer) % kUnit != 0)
        return false;
    Node* node = nodeOf(payload);
    if (node->size > static_cast<size_t>(m_buffer + m_size - address)) return false;
    // A handed-out node carries no links; one that has a predecessor is still in the list.
    if (node->pPrev) {
        reportFault("pNode->pPrev");
        return false;
    }
    if (!m_pMemHead && m_pMemTail) {
        reportFault("m_pMemHead null");
        return false;
    }
    if (m_pMemHead && !m_pMemTail) {
        reportFault("m_pMemTail null");
        return false;
    }

    if (!m_pMemHead) {
        node->pPrev = node->pNext = nullptr;
        m_pMemHead = m_pMemTail = node;
        return true;
    }
    if (node <= m_pMemHead) {
        if (node == m_pMemHead || endOf(node) > reinterpret_cast<char*>(m_pMemHead)) {
            reportFault("<= m_pMemHead");
            return false;
        }
        node->pPrev = nullptr;
        node->pNext = m_pMemHead;
        m_pMemHead->pPrev = node;
        m_pMemHead = node;
        mergeWithNext(node);
        return true;
    }
    if (node > m_pMemTail) {
        if (m_pMemTail->pNext) {
            reportFault("pAfter != null");
            return false;
        }
        if (reinterpret_cast<char*>(node) < endOf(m_pMemTail)) {
            reportFault("add to tail");
            return false;
        }
        node->pPrev = m_pMemTail;
        node->pNext = nullptr;
        m_pMemTail->pNext = node;
        m_pMemTail = node;
        mergeWithNext(node->pPrev);
        return true;
    }
    Node* after = GetAfterFragment(node);
    if (!after) {
        reportFault("GetAfterFragment null");
        return false;
    }
    node->pPrev = after;
    node->pNext = after->pNext;
    after->pNext->pPrev = node;
    after->pNext = node;
    mergeWithNext(node);
    mergeWithNext(after);
    return true;
}

void CMemory::forEachFreeNode(const std::function<void(const Node*)>& visit) const {
    for (const Node* node = m_pMemHead; node; node = node->pNext)
        visit(node);
}

} // namespace kelvra
