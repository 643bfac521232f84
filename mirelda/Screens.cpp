/*
 * Maps each Screen to its operations in a function-local static map, built on first use, so
 * registrations from other files' static initialisers find it. An unregistered screen or an empty
 * operation does nothing; registering again replaces the entry.
 */
#include "Screens.h"

#include <map>

namespace mirelda {

namespace {
std::map<Screen, ScreenOps>& registry()
{
    static std::map<Screen, ScreenOps> r;
    return r;
}
} // namespace

void registerScreen(Screen s, ScreenOps ops) { registry()[s] = std::move(ops); }

bool screenRegistered(Screen s) { return registry().count(s) != 0; }

void openScreen(Screen s)
{
    auto it = registry().find(s);
    if (it != registry().end() && it->second.loadAndShow)
        it->second.loadAndShow();
}

void hideScreen(Screen s)
{
    auto it = registry().find(s);
    if (it != registry().end() && it->second.hide)
        it->second.hide();
}

void unloadScreen(Screen s)
{
    auto it = registry().find(s);
    if (it != registry().end() && it->second.unload)
        it->second.unload();
}

} // namespace mirelda
