/*
 * Keeps one guarded pointer per window and creates each window on its first request. A QPointer
 * clears itself when its window is destroyed, so a deleted window is rebuilt on the next call.
 * unloadForm2 only schedules the entry box's deletion, while resetProgram deletes every window at
 * once and then resets the state.
 */
#include "Windows.h"
#include "DispList.h"
#include "Form1.h"
#include "Form2.h"
#include "Form20.h"
#include "Form3.h"
#include "Form5.h"
#include "State.h"

#include <QPointer>

namespace data {

namespace {

template <class T>
T* instance(QPointer<T>& slot)
{
    if (!slot)
        slot = new T();
    return slot;
}

QPointer<Form1> g_form1;
QPointer<Form5> g_form5;
QPointer<DispList> g_dispList;
QPointer<Form20> g_form20;
QPointer<Form2> g_form2;
QPointer<Form3> g_form3;

template <class T>
void drop(QPointer<T>& slot)
{
    delete slot.data();
    slot = nullptr;
}

} // namespace

Form1* form1() { return instance(g_form1); }
Form5* form5() { return instance(g_form5); }
DispList* dispList() { return instance(g_dispList); }
Form20* form20() { return instance(g_form20); }
Form2* form2() { return instance(g_form2); }
bool form2Loaded() { return !g_form2.isNull(); }
Form3* form3() { return instance(g_form3); }

void unloadForm2()
{
    if (g_form2) {
        g_form2->hide();
        g_form2->deleteLater();
        // The pointer is cleared at once, so form2Loaded reports false and form2 builds a new box
        // even before the deferred deletion runs.
        g_form2 = nullptr;
    }
}

void resetProgram()
{
    drop(g_form2);
    drop(g_form3);
    drop(g_form20);
    drop(g_dispList);
    drop(g_form5);
    drop(g_form1);
    resetState();
}

} // namespace data
