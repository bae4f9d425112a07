#pragma once
// The interface layouts as far as the loading page reads them. Stand-ins until the layouts land.
#include <cstdint>

namespace kelvra {

// Word 1 of layout record `record`, its selection kind (2: a level); -1 for no such record.
int32_t LayoutRecordSelectionKind(int32_t record);
// The layout's text starts its reveal again.
void LayoutTextRestart();

} // namespace kelvra
