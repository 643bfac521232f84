/*
 * Drives the race program through its list window. start() creates the title form and checks that
 * the list came up; shownRace() presses a kind's display button and reads the grid; enterRaces()
 * types races into that kind's card entry window. Each header Kind is mapped to race::CardKind
 * before its button is looked up. g_title keeps the title form alive between calls.
 */
#include "RaceDriver.h"
#include "TestSupport.h"

#include <race/CardForm.h>
#include <race/DispList.h>
#include <race/Form1.h>

#include <QTest>
#include <memory>

namespace racedriver {

namespace {

using testsupport::click;
const auto type = testsupport::typeKeys;

std::unique_ptr<race::Form1> g_title;

race::CardKind cardKind(Kind k)
{
    switch (k) {
    case Kind::Touban: return race::CardKind::Touban;
    case Kind::Taijiyuu: return race::CardKind::Taijiyuu;
    case Kind::Start: return race::CardKind::Start;
    case Kind::FL: return race::CardKind::FL;
    }
    // Reached only for a value outside the four enumerators.
    return race::CardKind::None;
}

} // namespace

bool start()
{
    g_title = std::make_unique<race::Form1>();
    g_title->LoadAndShow();
    platform::settle();
    // Checked once, right after the queued steps have run, with no further wait.
    if (!race::dispList()->isVisible())
        return false;
    testsupport::showActive(race::dispList());
    return true;
}

QStringList shownRace(Kind kind, int race)
{
    race::DispList* d = race::dispList();
    click(d->displayButton(cardKind(kind)));
    QStringList cells;
    // cellText takes the race as the row and the boat as the column.
    for (int boat = 1; boat <= 6; ++boat)
        cells << d->GridList->cellText(race, boat);
    return cells;
}

void enterRaces(Kind kind, const QList<QPair<int, QStringList>>& races,
                const std::function<void(QWidget*)>& onWindow)
{
    race::DispList* d = race::dispList();
    click(d->entryButton(cardKind(kind)));
    race::CardForm* f = race::CardForm::loaded(cardKind(kind));
    // When no entry window is loaded after the click, nothing is typed and the list is not made
    // active again.
    if (!f)
        return;
    testsupport::showActive(f);
    for (const auto& [raceNo, values] : races) {
        // For race 3 with six values, the keys are "3", Enter, then each value followed by Enter.
        type(QString::number(raceNo) + u'\r' + values.join(u'\r') + u'\r');
        // The hook runs for any entry whose race number equals the last entry's, before the Enter
        // that moves to the next input.
        if (onWindow && raceNo == races.last().first)
            onWindow(f);
        type(QStringLiteral("\r"));
    }
    click(f->Command1);
    // The list is made active again so that later clicks and keys reach it.
    testsupport::showActive(d);
}

QWidget* list() { return race::dispList(); }

void end() { click(race::dispList()->Command1); }

} // namespace racedriver
