#pragma once
// kelvra_qvga's levels are kelvra_vga's at half scale: the builder writes them from the same sources,
// halving every length of the level records (positions, sizes, bounds, chain spacing, pixel speeds)
// and keeping every other field (ids, kinds, counts, flags, times, angles, tile counts, and values the
// game scales by its own tile size).
//
// Which fields are lengths is said per record kind and field in one table, never guessed from a
// value: a field read from a record of a known kind while half scale is on and missing from the table
// is refused, so a field added to a record format cannot slip through unscaled.
#include <map>
#include <set>
#include <string>
#include <utility>

namespace kelvra::tools {

enum class ScaleRule { keep, halve };

// Record kind -> field -> rule. The kinds are the record formats of LevelRecords.h: the trigger data's
// record types ("trigger", "camera-zone", ...), the feature lists ("zones", "anchors", ..., with
// "attachZones zone" and "attachZones point"), "entity N" for each entity record type, and "command N"
// for the event commands whose operands are lengths (their fields "x" and "y").
const std::map<std::string, std::map<std::string, ScaleRule>>& levelScaleRules();

// Halves a length as the game's own halving does: toward zero.
inline int halveLength(int v) {
    return v / 2;
}

// While one lives, the level records this thread writes are scaled to half size. Nests; a scope built
// with `on` false turns scaling off inside an outer one (the play-mode-1 levels are written unscaled).
class ScopedLevelScale {
  public:
    explicit ScopedLevelScale(bool on = true);
    ~ScopedLevelScale();
    ScopedLevelScale(const ScopedLevelScale&) = delete;
    ScopedLevelScale& operator=(const ScopedLevelScale&) = delete;

  private:
    bool previous_;
};

bool levelScaleOn();

// The rule of a field of a record kind; throws LevelSetError naming `where` when the table has none.
ScaleRule levelScaleRule(const std::string& kind, const std::string& field, const std::string& where);

// Refuses a field without a rule while half scale is on, for a field left out (its fallback is written
// as it is).
void requireLevelScaleRule(const std::string& kind, const std::string& field, const std::string& where);

// A field value as the current scale writes it (unchanged while scaling is off).
int scaledLevelValue(const std::string& kind, const std::string& field, int value, const std::string& where);

// For the table's own test: while one lives, every (kind, field) looked up on this thread is recorded.
class LevelScaleAudit {
  public:
    LevelScaleAudit();
    ~LevelScaleAudit();
    LevelScaleAudit(const LevelScaleAudit&) = delete;
    LevelScaleAudit& operator=(const LevelScaleAudit&) = delete;
    const std::set<std::pair<std::string, std::string>>& seen() const { return seen_; }
    // The values written other than their sources give them.
    int changed() const { return changed_; }

  private:
    friend ScaleRule levelScaleRule(const std::string&, const std::string&, const std::string&);
    friend int scaledLevelValue(const std::string&, const std::string&, int, const std::string&);
    std::set<std::pair<std::string, std::string>> seen_;
    int changed_ = 0;
    LevelScaleAudit* previous_;
};

} // namespace kelvra::tools
