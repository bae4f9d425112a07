/*
 * Builds commands in two steps, allocation and then an init body that validates what it stores. A
 * throw only leaves an exception pending and execution goes on, so each step that can throw is
 * followed by a check or a return.
 */
#include "classlib/lcdui/Command.h"

#include "runtime/lang/Throwable.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

using Command = javax_microedition_lcdui_Command;

Command::javax_microedition_lcdui_Command() : Object(Cls::javax_microedition_lcdui_Command) {
    // The collector is given the addresses of the fields, not their present values, so labels
    // stored later are seen too. A new reference field needs an entry here and a higher count.
    void* const fields[] = {&m_label, &m_longLabel};
    registerReferenceFields(this, fields, 2);
}

Command* Command::create(String* label, int32_t commandType, int32_t priority) {
    Command* command = newObject<Command>();
    if (!command) return nullptr;
    command->init(label, commandType, priority);
    // A half-initialised command is not handed out; the exception stays pending for the caller.
    if (exceptionPending(0)) return nullptr;
    return command;
}

Command* Command::create(String* shortLabel, String* longLabel, int32_t commandType, int32_t priority) {
    Command* command = newObject<Command>();
    if (!command) return nullptr;
    command->init(shortLabel, longLabel, commandType, priority);
    if (exceptionPending(0)) return nullptr;
    return command;
}

void Command::init(String* label, int32_t commandType, int32_t priority) {
    init(label, nullptr, commandType, priority);
}

void Command::init(String* shortLabel, String* longLabel, int32_t commandType, int32_t priority) {
    // Clearing first means a repeated init that fails keeps no old values.
    m_label = m_longLabel = nullptr;
    m_commandType = m_priority = m_unused = 0;
    setTypeAndPriority(commandType, priority);
    // Without this return the labels would be stored despite a refused type. With both a bad type
    // and a null label, only IllegalArgumentException is thrown.
    if (exceptionPending(0)) return;
    setLabels(shortLabel, longLabel);
}

void Command::setLabels(String* label, String* longLabel) {
    if (!label) {
        throwNew(Cls::java_lang_NullPointerException);
        return;
    }
    m_label = label;
    m_longLabel = longLabel;
}

void Command::setTypeAndPriority(int32_t commandType, int32_t priority) {
    if (commandType < SCREEN || commandType > ITEM) {
        throwNew(Cls::java_lang_IllegalArgumentException);
        return;
    }
    m_commandType = commandType;
    m_priority = priority;
}

} // namespace kelvra
