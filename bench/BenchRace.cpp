// The race run on the board at its full size: the drawing cost of one step at BOAT SPEED 50
// (no pause), and the length of a whole race at the default 20 against 130 x 30 ms.
#include "BenchCommon.h"

#include <Board.h>
#include <Form3.h>
#include <Screens.h>
#include <State.h>
#include <platform/Controls.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace bench {

namespace {

mirelda::Form3* setUpBoard(float boatSpeed)
{
    using namespace mirelda;
    State& s = state();
    s.RaceNo = 1;
    s.SnList.v[1] = "123456";
    s.BoardMode = 1;
    s.HoseiOn = 0;
    s.BoatSpeed = boatSpeed;
    const double scores[] = {0, 55, 52, 49, 45, 41, 38};
    for (size_t b = 1; b <= 6; ++b) {
        s.KekkaPlain[b] = scores[b];
        s.TimeText[b] = QString::number(6 + b);
        s.CourseAdj[b] = b == 2 ? 2.0f : 0.0f;
    }
    openScreen(Screen::Form3);
    Form3* board = slotOf<Form3>().get();
    (void)QTest::qWaitForWindowExposed(board, 5000);
    platform::settle();
    return board;
}

// One whole race, from the first step to the timer going off, in ms.
double raceMs(mirelda::Form3* board)
{
    board->LoadAndShow(); // the boats back at their lane starts
    platform::settle();
    QElapsedTimer t;
    t.start();
    board->RunRace();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

void runRace()
{
    mirelda::Form3* board = setUpBoard(50);
    const QSize size = board->size();
    raceMs(board); // warm the pictures and the paint path
    std::vector<double> steps;
    for (int i = 0; i < 15; ++i)
        steps.push_back(raceMs(board) / mirelda::board::Steps);
    const double step = median(steps);
    print({QStringLiteral("race step at BOAT SPEED 50 (board %1 x %2)").arg(size.width()).arg(size.height()), step,
           QStringLiteral("ms"), QStringLiteral("drawing only, no pause"), QStringLiteral("< 4 ms"), step < 4});

    mirelda::state().BoatSpeed = 20;
    std::vector<double> races;
    for (int i = 0; i < 5; ++i)
        races.push_back(raceMs(board));
    const double intended = mirelda::board::Steps * 30.0;
    const double race = median(races);
    print({QStringLiteral("race length at BOAT SPEED 20"), race, QStringLiteral("ms"),
           QStringLiteral("130 x 30 ms = %1 ms").arg(intended, 0, 'f', 0),
           QStringLiteral("within 5 % (%1..%2 ms)").arg(intended * 0.95, 0, 'f', 0).arg(intended * 1.05, 0, 'f', 0),
           std::abs(race - intended) <= intended * 0.05});
    board->hide();
}

} // namespace bench
