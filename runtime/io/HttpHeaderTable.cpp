/*
 * Keeps name and value pairs in a vector in the order of insertion and answers each lookup by a
 * linear scan. insert and remove compare names as find does, so no two entries differ only in
 * ASCII case.
 */
#include "runtime/io/HttpHeaderTable.h"

#include <algorithm>

namespace kelvra {
namespace {

char16_t lowerAscii(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
}

} // namespace

bool equalsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    // The sizes are compared first because std::equal reads as many units of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

bool HttpHeaderTable::insert(std::u16string_view name, std::u16string_view value) {
    if (find(name)) return false;
    m_entries.emplace_back(std::u16string(name), std::u16string(value));
    return true;
}

const std::u16string* HttpHeaderTable::find(std::u16string_view name) const {
    // The pointer returned goes into the vector, so an insert, remove or clear may invalidate it.
    for (const Entry& entry : m_entries)
        if (equalsIgnoringAsciiCase(entry.first, name)) return &entry.second;
    return nullptr;
}

bool HttpHeaderTable::remove(std::u16string_view name) {
    auto at = std::find_if(m_entries.begin(), m_entries.end(),
                           [name](const Entry& entry) { return equalsIgnoringAsciiCase(entry.first, name); });
    if (at == m_entries.end()) return false;
    m_entries.erase(at);
    return true;
}

} // namespace kelvra
