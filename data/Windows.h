// The one instance of each window of data, made on first use. Windows open one another
// through these.
#pragma once

namespace data {

class Form1;
class Form5;
class DispList;
class Form20;
class Form2;
class Form3;

Form1* form1();
Form5* form5();
DispList* dispList();
Form20* form20();
// The entry box is unloaded when it closes; the next call creates it afresh.
Form2* form2();
bool form2Loaded();
void unloadForm2();
Form3* form3();

// Deletes every window and resets the module state, as if the program started again.
void resetProgram();

} // namespace data
