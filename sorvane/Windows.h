// The one instance of each Sorvane window, created at first use.
#pragma once

namespace sorvane {

class DispList;
class Form3;
class Form4;

DispList* dispList();
Form3* form3();
Form4* form4();

// Closes and drops every window and the module state, so that the next use starts as a
// new run does (for tests).
void unloadWindows();

} // namespace sorvane
