#pragma once
// A small stand-alone block heap over one buffer, kept apart from the pools: nothing else in the
// runtime allocates from it. Its list holds the free nodes in address order; a node is a header
// (previous, next, size of the payload that follows) and its payload. A node handed out leaves the
// list and keeps only its size. Not synchronised: an owner that shares one across threads locks it.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace kelvra {

class CMemory {
  public:
    struct Node {
        Node* pPrev;
        Node* pNext;
        size_t size; // payload bytes after the header
    };

    // Node sizes are multiples of this unit, and payloads are aligned to it.
    static constexpr size_t kUnit = 8;
    static constexpr size_t kHeaderSize = sizeof(Node);
    // A node is kept whole when fewer than this many bytes would remain after the request.
    static constexpr size_t kMinSplitRemainder = 257;

    explicit CMemory(size_t size);
    ~CMemory();
    CMemory(const CMemory&) = delete;
    CMemory& operator=(const CMemory&) = delete;

    // A zeroed payload of at least request bytes from the best-fitting free node; null with the
    // diagnostic "CMemory::Malloc" when none fits.
    void* Malloc(size_t request);
    // Puts the payload's node back into the free list in address order and merges it with adjacent
    // free nodes. Null is ignored. A pointer outside the buffer, or a node the list shows as already
    // free, is refused (false) with a diagnostic where the list itself is at fault.
    bool Free(void* payload);

    size_t size() const { return m_size; }
    const Node* head() const { return m_pMemHead; }
    const Node* tail() const { return m_pMemTail; }
    // Payload bytes a handed-out pointer may use.
    static size_t payloadSize(const void* payload) { return nodeOf(payload)->size; }
    void forEachFreeNode(const std::function<void(const Node*)>& visit) const;

  private:
    static Node* nodeOf(const void* payload) {
        return reinterpret_cast<Node*>(static_cast<char*>(const_cast<void*>(payload)) - kHeaderSize);
    }
    static char* endOf(const Node* node) {
        return reinterpret_cast<char*>(const_cast<Node*>(node)) + kHeaderSize + node->size;
    }
    Node* GetAfterFragment(const Node* node) const;
    void mergeWithNext(Node* node);

    char* m_buffer = nullptr;
    size_t m_size = 0;
    Node* m_pMemHead = nullptr;
    Node* m_pMemTail = nullptr;
};

} // namespace kelvra
