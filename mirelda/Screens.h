// Mirelda's screens open one another through their initialise-and-show steps. Each window
// registers its step here under its name, so that a window can open one that lives in
// another file without knowing its class.
#pragma once

#include <functional>

namespace mirelda {

enum class Screen {
    Form40, // venue coefficient
    Form11, // coefficient overview
    Form4,  // time coefficient
    Form16, // start coefficient
    Form15, // weight coefficient
    Form17, // BOAT SPEED
    Form30, // course plus/minus
    Form10, // times
    Form13, // start values
    Form2,  // race number
    Form6,  // result
    Form20, // corrections
    Form3,  // race board
    Form50, // entry order
    Form70, // racer notes
    Form71, // legend of the notes
};

struct ScreenOps {
    std::function<void()> loadAndShow;
    std::function<void()> hide;
    std::function<void()> unload;
};

void registerScreen(Screen s, ScreenOps ops);
bool screenRegistered(Screen s);
// The window's initialise-and-show step; a screen not built into the program does nothing.
void openScreen(Screen s);
void hideScreen(Screen s);
void unloadScreen(Screen s);

} // namespace mirelda

#include <platform/Controls.h>

namespace mirelda {

// The one instance slot of a window class; unload() makes the next opening create it afresh.
template <class T>
platform::FormSlot<T>& slotOf()
{
    static platform::FormSlot<T> slot;
    return slot;
}

// Registers a window whose class has a public LoadAndShow(). Use at namespace scope:
//   static const bool registered = registerForm<Form10>(Screen::Form10);
template <class T>
bool registerForm(Screen s)
{
    registerScreen(s, ScreenOps{
                          [] { slotOf<T>().get()->LoadAndShow(); },
                          [] {
                              if (slotOf<T>().loaded())
                                  slotOf<T>().get()->hide();
                          },
                          [] { slotOf<T>().unload(); },
                      });
    return true;
}

} // namespace mirelda
