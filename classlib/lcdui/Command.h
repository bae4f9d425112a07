#pragma once
// javax.microedition.lcdui.Command: a label, an optional long label, a command type and a priority.
// Nothing in the game makes one; the class is kept whole because the library has it.
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

class String;

class javax_microedition_lcdui_Command : public Object {
  public:
    static constexpr int32_t SCREEN = 1;
    static constexpr int32_t BACK = 2;
    static constexpr int32_t CANCEL = 3;
    static constexpr int32_t OK = 4;
    static constexpr int32_t HELP = 5;
    static constexpr int32_t STOP = 6;
    static constexpr int32_t EXIT = 7;
    static constexpr int32_t ITEM = 8;

    // The header constructor: every field cleared; registers the two labels with the collector.
    javax_microedition_lcdui_Command();

    // ---- Creators: allocation and constructor body; null when the body threw or no memory ----
    static javax_microedition_lcdui_Command* create(String* label, int32_t commandType, int32_t priority);
    static javax_microedition_lcdui_Command* create(String* shortLabel, String* longLabel,
                                                    int32_t commandType, int32_t priority);

    // The constructor bodies: type and priority first, then the labels. The first exception ends them.
    void init(String* label, int32_t commandType, int32_t priority);
    void init(String* shortLabel, String* longLabel, int32_t commandType, int32_t priority);

    // A null label throws NullPointerException and stores nothing.
    void setLabels(String* label, String* longLabel);
    // A type outside SCREEN .. ITEM throws IllegalArgumentException and stores nothing.
    void setTypeAndPriority(int32_t commandType, int32_t priority);

    String* getLabel() const { return m_label; }
    String* getLongLabel() const { return m_longLabel; }
    int32_t getCommandType() const { return m_commandType; }
    int32_t getPriority() const { return m_priority; }

    String* m_label = nullptr;
    String* m_longLabel = nullptr; // may be null
    int32_t m_commandType = 0;
    int32_t m_priority = 0;
    int32_t m_unused = 0; // cleared by the constructors, read by nothing
};

} // namespace kelvra
