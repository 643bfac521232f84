/*
 * Keeps one slot per window. unloadWindows drops both boxes before the list, then delivers pending
 * deferred deletes, so queued windows are gone before the state is reset.
 */
#include "Windows.h"
#include "DispList.h"
#include "Form3.h"
#include "Form4.h"
#include "State.h"

#include <QCoreApplication>
#include <QEvent>

namespace sorvane {

namespace {
platform::FormSlot<DispList> g_list;
platform::FormSlot<Form3> g_form3;
platform::FormSlot<Form4> g_form4;
} // namespace

DispList* dispList() { return g_list.get(); }
Form3* form3() { return g_form3.get(); }
Form4* form4() { return g_form4.get(); }

void unloadWindows()
{
    g_form3.unload();
    g_form4.unload();
    g_list.unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    resetState();
}

} // namespace sorvane
