#pragma once
// The creature state handlers that the simple types dispatch to but that are built in files of their
// own: type 26's in Type26States.cpp, those of types 37, 92, 90 and 22 in Type37.cpp, Type92.cpp,
// Type90States.cpp and Type22.cpp. Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

void Type26State0(cEntity* e, int32_t message);
void Type26State2(cEntity* e, int32_t message);
void Type26State5(cEntity* e, int32_t message);
void Type26State6(cEntity* e, int32_t message);
void Type26State7(cEntity* e, int32_t message);
void Type26State8(cEntity* e, int32_t message);
void Type26State9(cEntity* e, int32_t message);
void Type26State10(cEntity* e, int32_t message);
void Type26State11(cEntity* e, int32_t message);
void Type26State12(cEntity* e, int32_t message);
// The end of the run at the hero: it stands (or, charging, holds) for 800 ms.
void Type26RunStop(cEntity* e);

// Types 37 and 92: states 0, 2 and 4 to 10 (type 92 has no state 8).
void Type37StateOther(cEntity* e, int32_t state, int32_t message);
void Type92StateOther(cEntity* e, int32_t state, int32_t message);
// Type 90: states 0, 2, 4 to 6 and 8 to 11.
void Type90StateOther(cEntity* e, int32_t state, int32_t message);

void Type22State0(cEntity* e, int32_t message);
void Type22State5(cEntity* e, int32_t message);
void Type22State6(cEntity* e, int32_t message);
void Type22State7(cEntity* e, int32_t message);

} // namespace kelvra
