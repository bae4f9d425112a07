/*
 * Keeps the hero's single statics record, built on the first call, resets it in place with fresh
 * defaults and gives its two pointer fields to the collector.
 */
#include "game/entities/hero/HeroStatics.h"

#include "classlib/vm/StaticClass.h"

namespace kelvra {

namespace {

void addHeroRoots(StaticRootTable& table) {
    table.add(&heroStatics().heroExtraAnim);
    table.add(&heroStatics().heroTrail);
}

} // namespace

HeroStatics& heroStatics() {
    static HeroStatics statics;
    return statics;
}

void HeroStaticsReset() {
    heroStatics() = HeroStatics{};
}

void installHeroStatics() {
    addStaticRootSource(addHeroRoots);
}

} // namespace kelvra
