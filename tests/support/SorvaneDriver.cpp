/*
 * Drives the Sorvane list window. start() creates the title form and waits up to 10000 ms for the
 * list; the other functions press the list's buttons and type into the entry box that form3()
 * returns. g_title owns the title form across calls.
 */
#include "SorvaneDriver.h"
#include "TestSupport.h"

#include <sorvane/DispList.h>
#include <sorvane/Form1.h>
#include <sorvane/Form3.h>
#include <sorvane/Windows.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QTest>
#include <memory>

namespace sorvanedriver {

using namespace sorvane;

namespace {

using testsupport::click;
const auto type = testsupport::typeKeys;

std::unique_ptr<Form1> g_title;

} // namespace

bool start()
{
    g_title = std::make_unique<Form1>();
    g_title->LoadAndShow();
    // The list is polled rather than checked once, so a slow load still counts as started.
    if (!QTest::qWaitFor([] { return dispList()->isVisible(); }, 10000))
        return false;
    testsupport::showActive(dispList());
    return true;
}

QStringList shownOrders()
{
    click(dispList()->Command4);
    QStringList cells;
    // Reads column 1 of rows 1 to 13, one row per race.
    for (int r = 1; r <= 13; ++r)
        cells << dispList()->GridList->cellText(r, 1);
    return cells;
}

void clearOrders() { click(dispList()->Command9); }

void enterOrders(const QList<QPair<QString, QString>>& raceAndOrder,
                 const std::function<void(QWidget*)>& onWindow)
{
    click(dispList()->Command3);
    testsupport::showActive(form3());
    for (const auto& [race, order] : raceAndOrder) {
        // Race and order are typed as two entries, each ended with Enter.
        type(race + u'\r');
        type(order + u'\r');
    }
    if (onWindow)
        onWindow(form3());
    click(form3()->Command1);
    // The list is made active again for the next click.
    testsupport::showActive(dispList());
}

QWidget* list() { return dispList(); }

void end() { click(dispList()->Command1); }

} // namespace sorvanedriver
