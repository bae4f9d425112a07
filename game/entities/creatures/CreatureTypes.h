#pragma once
// The creature types: the walking type 26 with its states, the chain creatures of type 8 (Type8.h),
// the family 40-42 (Type40to42.h), the two large opponents 37 and 92 with their shared stun, type 90 with its
// time out of the idle state, the light type 22 and the scenery type 91. Each type's dispatch, paint and
// update hooks are registered with the entity frame by CreatureTypesInstall; the frame runs the family
// update.
//
// The handlers of the states not built here live in CreatureStatesStandIn.cpp under their own names.
// Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class cEntity;

// Registers types 8, 22, 26, 37, 40-42, 90, 91 and 92 with the entity frame (a second call changes nothing).
void CreatureTypesInstall();

// ---- Type 26 (Type26.cpp) ----
// Reads the 10-byte level record at data[offset]; answers 10.
int32_t Type26RecordInit(cEntity* e, ByteArray* data, int32_t offset);
void Type26StateMessage(cEntity* e, int32_t state, int32_t message);
void Type26Draw(cEntity* e);
void Type26State3(cEntity* e, int32_t message);
void Type26State4(cEntity* e, int32_t message);

// ---- Types 37 and 92 (Type37And92.cpp) ----
void Type37StateMessage(cEntity* e, int32_t state, int32_t message);
void Type92StateMessage(cEntity* e, int32_t state, int32_t message);
void Type37Draw(cEntity* e);
void Type92Draw(cEntity* e);
// Before either order of the type-92 update: the facing the last placement's corner bits ask for.
void Type92FacingByCorner(cEntity* e);
void Type37State3(cEntity* e, int32_t message);
void Type92State3(cEntity* e, int32_t message);

// ---- Type 90 (Type90.cpp) ----
void Type90StateMessage(cEntity* e, int32_t state, int32_t message);
void Type90Draw(cEntity* e);
// Before the type-90 update: the time spent out of the idle state grows in the normal order only.
void Type90OutOfIdleClock(cEntity* e);
void Type90State3(cEntity* e, int32_t message);

// ---- Types 22 and 91 (Type22And91.cpp) ----
void Type22StateMessage(cEntity* e, int32_t state, int32_t message);
void Type22Draw(cEntity* e);
// Reads the 7-byte level record at data[offset]; answers 7.
int32_t Type91RecordInit(cEntity* e, ByteArray* data, int32_t offset);
void Type91Draw(cEntity* e);

} // namespace kelvra
