#pragma once

// Acts on a running engine or lzip command (cancels it, mostly) from inside the command: at one of its
// own cancel checks (the engine's cancel check hook), the first at which `due` holds. The check runs on
// the command's thread (or the plug-in's worker thread that checks), so the action lands at the point
// of the command the test chose, however loaded the machine is; a thread of the test's own that
// watched the progress could run again only after the command had ended.
//
// One at a time in the process, installed for as long as it lives. `due` and `act` run on the
// command's threads: what they touch must be safe from there. `act` runs once. A check under way when
// the object goes (a test that stops early) ends before it goes: `act` must not wait without end.

#include "engine/zip_engine.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace brambole::test {

class ActAtCheck {
public:
    ActAtCheck(std::function<bool()> due, std::function<void()> act) : m_due(std::move(due)), m_act(std::move(act))
    {
        active().store(this);
        g_pZipCancelCheckCallback.store(&check);
    }
    ~ActAtCheck()
    {
        g_pZipCancelCheckCallback.store(nullptr);
        active().store(nullptr);
        while (checking().load() != 0)
            std::this_thread::yield();
    }
    ActAtCheck(const ActAtCheck&) = delete;
    ActAtCheck& operator=(const ActAtCheck&) = delete;

    // Whether `act` ran.
    bool fired() const { return m_fired.load(); }

private:
    static std::atomic<ActAtCheck*>& active()
    {
        static std::atomic<ActAtCheck*> instance{nullptr};
        return instance;
    }
    // The checks inside an object now: counted before the object is looked up, so that one the
    // destructor did not see finds no object.
    static std::atomic<int>& checking()
    {
        static std::atomic<int> count{0};
        return count;
    }
    static void check()
    {
        checking().fetch_add(1);
        ActAtCheck* self = active().load();
        bool expected = false;
        if (self && !self->m_fired.load() && self->m_due() && self->m_fired.compare_exchange_strong(expected, true))
            self->m_act();
        checking().fetch_sub(1);
    }

    std::function<bool()> m_due;
    std::function<void()> m_act;
    std::atomic<bool> m_fired{false};
};

// Sets the cancel flag at the first cancel check at which `due` holds.
class CancelAtCheck {
public:
    explicit CancelAtCheck(std::function<bool()> due) : m_hook(std::move(due), [] { ZipSetCancelProcess(); }) {}
    bool fired() const { return m_hook.fired(); }

private:
    ActAtCheck m_hook;
};

}  // namespace brambole::test
