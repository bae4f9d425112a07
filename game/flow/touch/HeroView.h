#pragma once
// What the touch layer reads of the hero until the entities land: its entity state, its behaviour flags
// and its position (24.8 fixed point). The program has no hero yet, so the view is null there and
// everything that needs the hero is skipped; tests put a stand-in hero behind it.
#include <cstdint>

namespace kelvra {

inline constexpr int32_t kHeroStateAim = 32; // the pad points the hero at the touched place
inline constexpr int32_t kHeroFlagHidden = 15;

class HeroView {
  public:
    virtual ~HeroView() = default;
    virtual int32_t state() const = 0;
    virtual bool hasFlag(int32_t bit) const = 0;
    virtual int32_t x() const = 0;
    virtual int32_t y() const = 0;
};

inline HeroView*& heroView() {
    static HeroView* view = nullptr;
    return view;
}

} // namespace kelvra
