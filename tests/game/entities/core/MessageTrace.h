#pragma once
// A recording state machine for entity tests: a type registered through traceType sends every state
// message into one log ("enter 3", "update 3", "paint 2", "leave 3", prefixed by the entity's slot when
// asked), and a test may attach an action to one (state, message) pair, for example a request made while
// leaving. Game thread only, like the code it watches.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityFrame.h"

namespace kelvra::test {

struct MessageTrace {
    std::vector<std::string> log;
    std::map<std::pair<int32_t, int32_t>, std::function<void(cEntity*)>> actions;
    bool withSlot = false;

    void clear() { log.clear(); }
    void on(int32_t state, int32_t message, std::function<void(cEntity*)> action) {
        actions[{state, message}] = std::move(action);
    }
};

inline MessageTrace& messageTrace() {
    static MessageTrace trace;
    return trace;
}

inline const char* messageName(int32_t m) {
    static const char* const kNames[] = {"enter", "update", "paint", "leave"};
    return m >= 0 && m < 4 ? kNames[m] : "?";
}

// Registers `type` as a family whose states all record; the order row and the other handlers as given.
inline void traceType(int32_t type, FamilyOrder order = {.isFamily = true},
                      EntityTypeHandlers handlers = {}) {
    messageTrace() = MessageTrace{};
    handlers.order = order;
    handlers.stateMessage = [](cEntity* e, int32_t state, int32_t message) {
        MessageTrace& t = messageTrace();
        std::string line = std::string(messageName(message)) + " " + std::to_string(state);
        if (t.withSlot) line = std::to_string(e->poolIndex) + ": " + line;
        t.log.push_back(line);
        if (auto it = t.actions.find({state, message}); it != t.actions.end()) it->second(e);
    };
    EntityRegisterType(type, handlers);
}

} // namespace kelvra::test
