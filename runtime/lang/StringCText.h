#pragma once
// String::toCText: the 8-bit C text of a String, for the platform calls that take names and paths.
#include <string>

namespace kelvra {

class String;

// Each unit's low 8 bits, in order, followed by the terminating 0 (c_str()); a unit 0x20AC gives
// the byte 0xAC. The text is owned by the caller, so it stays valid across collections and threads.
// A null string is reported ("NullPointer" and the stack trace) and gives the empty text.
std::string toCText(String* string);

} // namespace kelvra
