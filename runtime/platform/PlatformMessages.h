#pragma once
// The platform's own texts, chosen once at start-up by the user's UI language. Only the wait notice
// (entry 6) is ever shown; the other entries keep the English text in every language.
#include <cstdint>

namespace kelvra {

constexpr int32_t kPlatformMessageCount = 7;
constexpr int32_t kWaitNoticeMessage = 6;

// Picks the table for a primary language (the language id masked with 0x3FF): 5 Czech, 7 German,
// 10 Spanish, 12 French, 22 Portuguese; any other gets English.
void LocalizedPlatformMessages(uint16_t primaryLanguage);
// The entry as UTF-8, or "NULL" for an index outside the table.
const char* getPlatformMessage(int32_t index);

} // namespace kelvra
