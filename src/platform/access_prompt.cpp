/*
 * Keeps one process-wide prompter pointer with atomic loads and stores; setting it stores the
 * pointer only.
 */
#include "platform/access_prompt.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<AccessPrompter*> g_prompter{nullptr};

}  // namespace

AccessPrompter* accessPrompter()
{
    return g_prompter.load();
}

void setAccessPrompter(AccessPrompter* prompter)
{
    g_prompter.store(prompter);
}

}  // namespace platform
