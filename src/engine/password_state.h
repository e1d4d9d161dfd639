#pragma once

// The password of a compress command, shared by the callbacks that the plug-in asks for it. The
// update group may ask the password hook, and then asks it once for the whole command however
// often the plug-in asks. (Opening, extracting and testing take it from the command line only.)

#include "engine/plugin/plugin_types.h"

#include <mutex>
#include <string>
#include <string_view>

namespace brambole::engine {

class PasswordState {
public:
    // defined: the switch gave a password (for the update group: a non-empty one).
    // askHook: the update group's switch was present but empty: ask the hook on first need.
    PasswordState(bool defined, std::wstring password, bool askHook);
    ~PasswordState();
    PasswordState(const PasswordState&) = delete;
    PasswordState& operator=(const PasswordState&) = delete;

    // A writer that may encrypt a new archive.
    HRESULT forNewArchive(plugin::Int32* defined, plugin::BSTR* out);
    // A writer that needs a password while updating: asks the hook once when none is defined.
    HRESULT forUpdate(plugin::BSTR* out);
    // Why the answer to the question could not be taken whole (the writer then fails), or empty.
    std::string refusal();

private:
    HRESULT askHookOnce();

    std::mutex m_mutex;
    bool m_defined;
    std::wstring m_password;
    bool m_askHook;
    bool m_asked = false;
    HRESULT m_askStatus = S_OK;  // a question that failed fails again, unasked
    std::string m_refusal;
};

// Records the password result (10) in the result record.
void recordPasswordFailure();

// Why a password read from a tool's input cannot be taken as typed (the handlers' text ends at a zero
// byte, so one in it would cut it there), or empty when it can.
std::string typedPasswordRefusal(std::string_view typed);

// Overwrites the characters of a text that held a password (a store the compiler keeps).
void wipeSecret(std::string& text);
void wipeSecret(std::wstring& text);

// Wipes a text that holds a password when the scope ends, however it ends.
template <class Text>
class WipeOnExit {
public:
    explicit WipeOnExit(Text& text) : m_text(text) {}
    ~WipeOnExit() { wipeSecret(m_text); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    Text& m_text;
};

}  // namespace brambole::engine
