#pragma once
// An ordered table of HTTP header names and values, looked up by name with ASCII letter case ignored.
// A name already present keeps its first value.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvra {

bool equalsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

class HttpHeaderTable {
  public:
    using Entry = std::pair<std::u16string, std::u16string>;

    // False when the name is already present (the table is unchanged).
    bool insert(std::u16string_view name, std::u16string_view value);
    // The value of the name, or null.
    const std::u16string* find(std::u16string_view name) const;
    bool remove(std::u16string_view name);
    // Forgets the entries; the storage stays for the next exchange.
    void clear() { m_entries.clear(); }

    const std::vector<Entry>& entries() const { return m_entries; }
    size_t size() const { return m_entries.size(); }

  private:
    std::vector<Entry> m_entries;
};

} // namespace kelvra
