/*
 * Drives Mirelda's screens in the order a user reaches them. Each step checks that the expected
 * window is loaded and showing, brings it to the front, types or clicks, and hands it to the
 * walk's onWindow hook before leaving it. walk() creates the title form and goes through the
 * venue, overview and optional pickers, then shares walkFromCourse with walkToNextRace, which
 * starts again from the board. g_onWindow holds the current hook between calls, and g_title keeps
 * the title form alive after walk() returns. A window that does not arrive ends the walk early
 * with what was seen so far.
 */
#include "MireldaDriver.h"
#include "TestSupport.h"

#include <mirelda/Board.h>
#include <mirelda/CoefficientPicker.h>
#include <mirelda/Form1.h>
#include <mirelda/Form10.h>
#include <mirelda/Form11.h>
#include <mirelda/Form13.h>
#include <mirelda/Form2.h>
#include <mirelda/Form3.h>
#include <mirelda/Form30.h>
#include <mirelda/Form40.h>
#include <mirelda/Form50.h>
#include <mirelda/Form6.h>
#include <mirelda/Form70.h>
#include <mirelda/Screens.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QTest>
#include <memory>

namespace mireldadriver {

using namespace mirelda;

namespace {

using testsupport::click;
const auto type = testsupport::typeKeys;

// The hook of the walk in progress. It is set by walk() and walkFromCourse() and read only through
// leaving().
std::function<void(QWidget*)> g_onWindow;

// The user's step on w is done and w is about to be left.
void leaving(QWidget* w)
{
    // Only a window still shown is reported, so a screen that the typed keys already closed is not
    // handed on.
    if (g_onWindow && w->isVisible())
        g_onWindow(w);
}

// Returns the form only when its slot is loaded and the window is showing, after making it active
// so that typed keys reach it. Callers take null as the step not happening.
template <class T>
T* arrived()
{
    if (!slotOf<T>().loaded() || !slotOf<T>().get()->isVisible())
        return nullptr;
    T* w = slotOf<T>().get();
    testsupport::showActive(w);
    return w;
}

// Clicks Command2 only when the window is still shown after the keys, so keys that already left
// the screen do not cause a second step. Returns false when the screen never appeared.
template <class T>
bool fillRow(const QString& keys)
{
    T* w = arrived<T>();
    if (!w)
        return false;
    type(keys);
    leaving(w);
    if (w->isVisible())
        click(w->Command2);
    return true;
}

// Owns the title form for the rest of the process; the next walk() replaces it and destroys the
// earlier one.
std::unique_ptr<Form1> g_title;


} // namespace

namespace {

// From the course screen on: course, time, start, race number, result, the board (and the
// entry-order box where it opens) and the race.
Seen walkFromCourse(const Walk& w, bool realPauses)
{
    // Seen starts with reachedBoard false, so every early return below reports the board as not
    // reached.
    Seen seen;
    // Set here as well as in walk(), because walkToNextRace enters without going through walk().
    g_onWindow = w.onWindow;
    // The || short-circuits, so a later screen is not tried once an earlier one did not arrive.
    if (!fillRow<Form30>(w.courseKeys) || !fillRow<Form10>(w.timeKeys) || !fillRow<Form13>(w.startKeys))
        return seen;

    Form2* race = arrived<Form2>();
    if (!race)
        return seen;
    type(w.raceKeys);
    // Text is read from index 1 to 6, one box per boat, after the keys are typed and before Enter
    // leaves the screen.
    for (int b = 1; b <= 6; ++b)
        seen.bases << race->Text[size_t(b)]->text();
    leaving(race);
    type(QStringLiteral("\r"));

    Form6* result = arrived<Form6>();
    if (!result)
        return seen;
    for (int b = 1; b <= 6; ++b)
        seen.scores << result->Text[size_t(b)]->text();
    leaving(result);
    click(result->Command1);

    // The board is not made active with arrived() yet, because the entry-order box may open over
    // it and is handled first.
    Form3* board = slotOf<Form3>().loaded() ? slotOf<Form3>().get() : nullptr;
    if (!board || !board->isVisible())
        return seen;
    if (Form50* box = arrived<Form50>()) {
        seen.entryBoxOpened = true;
        type(w.orderKeys);
        leaving(box);
        // Once its digits add up to 21 the focus is on 閉じる, which Enter presses.
        if (box->isVisible())
            type(QStringLiteral("\r"));
    }
    // After the box closes, the board is made active again before its fields are read.
    testsupport::showActive(board);
    seen.reachedBoard = true;
    seen.boardRace = board->Text6->text();
    seen.boardOrder = board->Text1->text();
    seen.boardTimes = board->Text5->text();
    seen.boardScores = board->Text2->text();
    seen.lanes = lanesOf(board->boats);
    // Main is indexed from 0, unlike the screens' Text arrays above.
    for (size_t k = 0; k < 6; ++k)
        seen.startLeft[k] = board->Main[k]->leftF();

    if (w.runRace) {
        // The board's pause function is swapped for one that records each requested delay and
        // waits only when realPauses is set. The original is captured by value so that it can be
        // put back afterwards.
        const auto wait = board->pause;
        board->pause = [&seen, realPauses, wait](double ms) {
            seen.pauses.push_back(ms);
            if (realPauses)
                wait(ms);
        };
        click(board->Command1);
        // The race counts as ended once at least board::Steps pauses are recorded and Timer1 has
        // stopped. When that does not happen within 30000 ms, the walk returns with the end
        // positions left at zero.
        const bool ended = QTest::qWaitFor(
            [&] { return seen.pauses.size() >= size_t(board::Steps) && !board->Timer1->isActive(); }, 30000);
        if (!ended)
            return seen;
        platform::settle();
        board->pause = wait;
    }
    // Read even when runRace is false; nothing has moved the boats since startLeft was taken.
    for (size_t k = 0; k < 6; ++k) {
        seen.endLeft[k] = board->Main[k]->leftF();
        seen.endTop[k] = board->Main[k]->topF();
    }
    seen.finishingOrder = board::finishingOrder(board->boats);
    return seen;
}

} // namespace

Seen walk(const Walk& w, bool realPauses)
{
    g_onWindow = w.onWindow;
    g_title = std::make_unique<Form1>();
    g_title->LoadAndShow();
    platform::settle();

    // The venue screen is expected to be showing once the title form has loaded and the queued
    // steps have run.
    Form40* venue = arrived<Form40>();
    if (!venue)
        return {};
    leaving(venue);
    click(venue->Command1);

    Form11* overview = arrived<Form11>();
    if (!overview)
        return {};
    leaving(overview);
    // Command1 leads to the coefficient pickers and Command4 straight to the course screen.
    click(w.throughPickers ? overview->Command1 : overview->Command4);
    if (w.throughPickers) {
        const auto next = [](CoefficientPicker* p) {
            leaving(p);
            click(p->Command1);
        };
        // Each picker is passed only if it shows, in the order Form4, Form16, Form15, Form17. A
        // picker that does not arrive is skipped rather than ending the walk.
        if (CoefficientPicker* p = arrived<Form4>())
            next(p);
        if (CoefficientPicker* p = arrived<Form16>())
            next(p);
        if (CoefficientPicker* p = arrived<Form15>())
            next(p);
        if (CoefficientPicker* p = arrived<Form17>())
            next(p);
    }
    return walkFromCourse(w, realPauses);
}

Seen walkToNextRace(const Walk& w, bool realPauses)
{
    Form3* board = slotOf<Form3>().loaded() ? slotOf<Form3>().get() : nullptr;
    if (!board || !board->isVisible())
        return {};
    testsupport::showActive(board);
    // After a race Command11 is hidden, so Command2 is clicked first to bring it back.
    if (!board->Command11->isVisible())
        click(board->Command2);
    click(board->Command11);
    return walkFromCourse(w, realPauses);
}

void endOnBoard()
{
    // Expects the board to be loaded, as walk() leaves it.
    Form3* board = slotOf<Form3>().get();
    click(board->Command3);
}

QStringList lookUpNotes(const std::function<void(QWidget*)>& onWindow)
{
    click(slotOf<Form3>().get()->Command10);
    Form70* notes = arrived<Form70>();
    if (!notes)
        return {};
    // Enter in the race box fills the six rows, which are read only after the queued steps have
    // run.
    QTest::keyClick(notes->TextRN, Qt::Key_Return);
    platform::settle();
    QStringList rows;
    for (size_t k = 0; k < 6; ++k)
        rows << notes->TextTou[k]->text() + u'/' + notes->TextNA[k]->text() + u'/' + notes->TextTOKU[k]->text();
    // The hook sees the window with its rows filled, before Command1 closes it.
    if (onWindow)
        onWindow(notes);
    click(notes->Command1);
    return rows;
}

// Builds one "key=value" line per field, in a fixed order, for a parent process to read back.
QStringList describe(const Seen& s)
{
    QStringList lines;
    lines << QStringLiteral("board=%1").arg(s.reachedBoard ? 1 : 0);
    lines << QStringLiteral("bases=") + s.bases.join(u',');
    lines << QStringLiteral("scores=") + s.scores.join(u',');
    lines << QStringLiteral("entrybox=%1").arg(s.entryBoxOpened ? 1 : 0);
    lines << QStringLiteral("race=") + s.boardRace;
    lines << QStringLiteral("order=") + s.boardOrder;
    lines << QStringLiteral("times=") + s.boardTimes;
    lines << QStringLiteral("boardscores=") + s.boardScores;
    lines << QStringLiteral("lanes=") + s.lanes;
    QStringList ends, pauses, order;
    for (size_t k = 0; k < 6; ++k) {
        // The 'g' format with 9 significant digits keeps apart positions that would round together
        // at QString's default of 6.
        ends << QString::number(s.endLeft[k], 'g', 9) + u'/' + QString::number(s.endTop[k], 'g', 9);
        order << QString::number(s.finishingOrder[k]);
    }
    lines << QStringLiteral("ends=") + ends.join(u',');
    lines << QStringLiteral("finish=") + order.join(u',');
    for (double p : s.pauses)
        pauses << QString::number(p, 'g', 6);
    // Duplicate pause lengths are dropped, so "pauses" lists each distinct value in the order
    // first seen, while "steps" still counts them all. For example, pauses 50,50,80 give steps=3
    // and pauses=50,80.
    pauses.removeDuplicates();
    lines << QStringLiteral("steps=%1").arg(s.pauses.size());
    lines << QStringLiteral("pauses=") + pauses.join(u',');
    return lines;
}

QString lanesOf(const mirelda::board::Boats& boats)
{
    QString lanes;
    for (size_t k = 0; k < 6; ++k) {
        int lane = 0;
        // Looks for a lane c from 1 to 6 whose top matches the boat's and whose left is StartLeft;
        // a later match overwrites an earlier one. For example, a boat at StartLeft with
        // Lanes[3].top gives '3'.
        for (int c = 1; c <= 6; ++c)
            if (boats.left[k] == board::StartLeft && boats.top[k] == board::Lanes[size_t(c)].top)
                lane = c;
        lanes += lane ? QChar(u'0' + lane) : QChar(u'-');
    }
    return lanes;
}

} // namespace mireldadriver
