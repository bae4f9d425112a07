#pragma once
// kelvra_qvga tests on a menu-based fixture: the fixture serves its text pack under kelvra_vga's pooled
// pack names, so texts are loaded as kelvra_vga and the program that was running is selected again.
#include <map>
#include <string>

#include "runtime/platform/Variant.h"

namespace kelvra::test {

template <typename Fixture> class QvgaTextsFixture : public Fixture {
  protected:
    void textsOf(const std::map<int32_t, std::u16string>& texts) {
        const Variant& running = currentVariant();
        selectVariant(vgaVariant());
        this->setTexts(texts);
        selectVariant(running);
    }
};

} // namespace kelvra::test
