/*
 * Activation counts each call, refused or not, and moves the active id only onto a listed window.
 */
#include "support/fakewindowsystem.h"

bool FakeWindowSystem::Activate(std::uint64_t id)
{
    ++activations;
    if (refuseActivation)
        return false;
    for (const Window& w : windows) {
        if (w.id == id) {
            active = id;
            return true;
        }
    }
    return false;
}

std::uint64_t FakeWindowSystem::Add(const QString& title)
{
    // Ids follow the list size: the first window gets 0x100, the third 0x102.
    const std::uint64_t id = 0x100 + static_cast<std::uint64_t>(windows.size());
    windows.append({id, title});
    return id;
}
