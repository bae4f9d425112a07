// Module image caches built per frame or animation, so that a level loader gives cached images to the
// modules its frames show and no others.
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

using sprite::kFModuleNested;
using sprite::kMaxCacheNesting;

void walkFrame(ASprite* s, int32_t p, int32_t f, int32_t r, int32_t depth) {
    // This also covers the ids of nested frames, so a bad reference skips that branch and the rest
    // of the walk goes on.
    if (f < 0 || f >= s->getFrameCount()) return;
    // The limit also ends the walk of a frame that nests itself. The flag on the sprite keeps the
    // message to one per sprite, however many frames reach the limit.
    if (depth > kMaxCacheNesting) {
        if (!s->m_cacheNestingReported)
            DebugPrintf("ASprite: frames nested deeper than %d are not cached\n", kMaxCacheNesting);
        s->m_cacheNestingReported = true;
        return;
    }
    const int32_t count = s->getFModuleCount(f);
    const int32_t first = (*s->m_frameFirstFModule)[f];
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = s->getFModuleModule(f, i);
        // For a nested entry the id is a frame number, so it goes down before any module
        // remapping.
        if ((*s->m_fmFlags)[first + i] & kFModuleNested) {
            walkFrame(s, p, id, r, depth + 1);
            continue;
        }
        const int32_t m = s->remapModule(r, id);
        // The check follows the remap because a table may answer an index outside the modules.
        // Modules already cached are skipped, so frames sharing a module build it once.
        if (m < 0 || m >= s->m_moduleCount || s->cachedImage(p, m)) continue;
        s->buildCacheImages(p, m, m, -1);
    }
}

} // namespace

int32_t ASprite::remapThrough(int32_t r, int32_t m) const {
    if (r < 0 || !m_remapTables || r >= m_remapTables->length()) return m;
    auto* table = static_cast<ShortArray*>((*m_remapTables)[r]);
    return table && m >= 0 && m < table->length() ? (*table)[m] : m;
}

void ASprite::buildFrameCache(int32_t p, int32_t f, int32_t r) {
    walkFrame(this, p, f, r, 0);
}

void ASprite::buildAnimCache(int32_t p, int32_t a, int32_t r) {
    if (!m_animAFrameCount || a < 0 || a >= m_animAFrameCount->length()) return;
    for (int32_t i = 0; i < getAFrameCount(a); ++i)
        buildFrameCache(p, getAFrameFrame(a, i), r);
}

} // namespace kelvra
