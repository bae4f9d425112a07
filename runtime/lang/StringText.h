#pragma once
// Helpers shared by String and StringBuffer.
#include <cstdint>
#include <cstring>
#include <vector>

namespace kelvra::text {

// True when the pointer lies in the data pool, whose blocks compaction may move.
bool inDataPool(const void* pointer);

// "NullPointer" and the stack trace.
void reportNull();
// "StringIndexOutOfBounds" and the stack trace: an offset, index or range outside the text.
void reportRange();
// "charAt OOB" and the stack trace: a unit index outside the text.
void reportCharAt();
// A failed argument check in kelvra_vga's words (report is one of the above); kelvra_qvga has
// reported the check's own message instead.
void reportIfUnchecked(void (*report)());

// Source text that must survive an allocation. Text in the data pool can move while a new block is
// found, so it is copied first; text elsewhere (the C heap, the stack, constants) is used in place.
template <class T> class StableText {
  public:
    StableText(const T* text, int32_t n) : m_text(text) {
        if (n > 0 && inDataPool(text)) {
            m_copy.assign(text, text + n);
            m_text = m_copy.data();
        }
    }
    const T* get() const { return m_text; }

  private:
    const T* m_text;
    std::vector<T> m_copy;
};

} // namespace kelvra::text
