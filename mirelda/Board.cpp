/*
 * Applies the race board's rules without touching any window. setUpBoard picks plain or corrected
 * points and settles the entry order from BoardMode and the stored order, calling openEntryBox
 * when needed. It then fills a Display and puts each boat in its course's lane. During a race,
 * raceStep moves the boats, RaceClock or pauseFor spaces the steps by stepPauseMs, and
 * finishingOrder ranks the boats by how far right they are. Orders travel as std::string and
 * become text through orderText.
 */
#include "Board.h"
#include "Forecast.h"

#include <platform/Runtime.h>
#include <platform/Vb.h>

#include <QStringDecoder>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>

namespace mirelda::board {

Boats::Boats()
{
    for (size_t k = 0; k < 6; ++k) {
        left[k] = StartLeft;
        top[k] = DesignTops[k];
    }
}

// For example, "1234" becomes "1234  " and "1234567" becomes "123456".
QString sixCharacters(const QString& text) { return text.leftJustified(6, u' ', true); }

std::string orderString(const QString& text) { return text.toStdString(); }

QString orderText(const std::string& order)
{
    // Typed orders are kept as UTF-8; an order read from SN.Text is bytes, one a course.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(order.data(), qsizetype(order.size())));
    if (utf8.hasError())
        return QString::fromLatin1(order.data(), qsizetype(order.size()));
    return text;
}

int courseOf(const std::string& order, int boat)
{
    // indexOf returns -1 when the digit is absent, and the + 1 turns that into 0. For example, the
    // order "213456" puts boat 1 on course 2.
    return int(orderText(order).indexOf(QChar(u'0' + boat))) + 1;
}

bool leadingNumberIsZero(const std::string& order)
{
    // For example, " 0 0x" gives true, "012" gives false and an empty order gives true.
    for (char c : order) {
        if (c == ' ')
            continue;
        if (c < '0' || c > '9')
            break;
        if (c != '0')
            return false;
    }
    return true;
}

ByBoat<double> normalise(const ByBoat<double>& scores)
{
    // The best score is taken as a single, so the best boat lands near 55, not exactly on it.
    float topScore = 0;
    // topScore starts at 0, so if every score is negative the shift is 55. A best score of 60
    // gives a shift of -5.
    for (int b = 1; b <= 6; ++b)
        if (scores[size_t(b)] > double(topScore))
            topScore = platform::toSingle(scores[size_t(b)]);
    const float shift = 55.0f - topScore;
    ByBoat<double> norm{};
    for (int b = 1; b <= 6; ++b)
        norm[size_t(b)] = scores[size_t(b)] + double(shift);
    return norm;
}

Display setUpBoard(State& s, Boats& boats, const std::function<void()>& openEntryBox)
{
    Display d;
    for (size_t c = 1; c <= 6; ++c)
        d.course[c] = platform::shortestText(s.CourseAdj[c]);

    const bool corrected = s.HoseiOn == 1;
    // BoardPoint starts as the plain or corrected result; an order that is used or a fixed entry
    // replaces it with normalised points below.
    s.BoardPoint = corrected ? s.HoseiKekka : s.KekkaPlain;

    QStringList times, scores;
    // Boats are listed from 6 down to 1, so both displays show boat 6 first.
    for (size_t b = 6; b >= 1; --b) {
        times << s.TimeText[b];
        scores << wholeText(s.BoardPoint[b]);
    }
    d.times = times.join(u' ');
    d.scores = scores.join(u' ');
    // Race 13 shows as V戦 and any other race as its number followed by R, so 7 shows as 7R.
    d.race = s.RaceNo == 13 ? QStringLiteral("V戦") : platform::shortestText(s.RaceNo) + u'R';

    const ByBoat<double> plainNorm = normalise(s.KekkaPlain);
    const ByBoat<double> hoseiNorm = normalise(s.HoseiKekka);
    const ByBoat<double>& norm = corrected ? hoseiNorm : plainNorm;
    const int row = raceIndex(s.RaceNo);

    // Mode 1 takes the stored order and asks for another where its digits miss 21; Replay
    // reads the stored order afresh; the entry-order box leaves its own order in place.
    bool reread = false;
    if (s.BoardMode == 1) {
        s.BoardEntryOrder = s.SnList.v[size_t(row)];
        if (s.BoardEntryOrder == tables::SnUndecided) {
            reread = true;
        } else {
            // A digit sum of 0 is handled like an undecided order and read again below; any sum
            // other than 21 opens the entry box, which may change SnList and the state.
            s.DigitSum = short(tables::DigitSum(s.BoardEntryOrder));
            if (s.DigitSum == 0)
                reread = true;
            else if (s.DigitSum != 21)
                openEntryBox();
        }
    } else if (s.BoardMode == 2) {
        reread = true;
    }

    bool fixed = false;
    if (reread) {
        // This reads SnList as it stands now, including any order openEntryBox stored during the
        // set-up.
        s.BoardEntryOrder = s.SnList.v[size_t(row)];
        s.DigitSum = short(tables::DigitSum(s.BoardEntryOrder));
        fixed = leadingNumberIsZero(s.BoardEntryOrder);
    }
    // An order without boat 1's digit counts as a fixed entry, for example "234560".
    if (!fixed && s.BoardEntryOrder.find('1') == std::string::npos)
        fixed = true;

    if (!fixed) {
        s.BoardPoint = norm;
        d.orderFontSize = 18;
        d.order = orderText(s.BoardEntryOrder);
        if (s.BoardEntryOrder == tables::SnUndecided) {
            d.order = QStringLiteral("未決定");
            d.orderBack = OrderRed;
            openEntryBox();
        }
        // A sum other than 21 opens the entry box, turns the ground red and beeps, even after the
        // undecided branch has already opened the box.
        if (s.DigitSum == 21) {
            d.orderBack = OrderBack;
        } else {
            openEntryBox();
            d.orderBack = OrderRed;
            platform::beep();
        }
    } else {
        s.BoardEntryOrder = "123456";
        // For example, boat 1 gets its normalised score plus 2.3 and boat 6 its score minus 1.5.
        for (size_t b = 1; b <= 6; ++b)
            s.BoardPoint[b] = norm[b] + FixedEntryBonus[b];
        d.orderFontSize = 14;
        d.order = QStringLiteral("進入固定");
    }

    for (int b = 1; b <= 6; ++b) {
        const int c = courseOf(s.BoardEntryOrder, b);
        // An order with a missing digit leaves that boat where set-up found it.
        if (c < 1 || c > 6)
            continue; // a boat missing from the order keeps its place, drift and course value
        const size_t k = size_t(b - 1);
        boats.left[k] = StartLeft;
        boats.top[k] = Lanes[size_t(c)].top;
        boats.drift[k] = Lanes[size_t(c)].drift;
        boats.courseAdj[k] = s.CourseAdj[size_t(c)];
    }
    return d;
}

bool takeTypedOrder(State& s, const QString& text)
{
    const std::string order = orderString(sixCharacters(text));
    s.SnList.v[size_t(raceIndex(s.RaceNo))] = order;
    s.BoardEntryOrder = order;
    s.DigitSum = short(tables::DigitSum(order));
    return s.DigitSum == 21;
}

void raceStep(Boats& boats, const ByBoat<double>& point)
{
    for (size_t k = 0; k < 6; ++k) {
        // For example, left 85 with point 25 and course adjustment 0 gives 85 + 1.5 + 0 = 86.5;
        // each point above 25 adds 1/15 of a pixel, and each unit of course adjustment adds 2/15.
        const double left = double(boats.left[k]) + 1.5
                            + ((point[k + 1] + 2.0 * double(boats.courseAdj[k])) - 25.0) / 15.0;
        // Positive drift moves the boat up the board; lane 1's negative drift moves it down.
        const float top = boats.top[k] - boats.drift[k];
        if (!std::isfinite(left) || !std::isfinite(top))
            continue;
        boats.left[k] = platform::toSingle(left);
        boats.top[k] = top;
    }
}

double stepPauseMs(float boatSpeed)
{
    // For example, speed 20 gives a 30 ms pause; speed 50 or more, or NaN, gives 0; speed -10
    // would give 60 but is capped at 49.
    const float pause = 50.0f - boatSpeed;
    if (!(pause > 0))
        return 0;
    return std::min(double(pause), 49.0);
}

void pauseFor(double ms)
{
    if (!(ms > 0))
        return;
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::microseconds(std::llround(ms * 1000.0));
    // sleep_until is called again while the deadline has not passed, so an early wake-up does not
    // shorten the pause.
    while (clock::now() < until)
        std::this_thread::sleep_until(until);
}

// start must run before the first pause; otherwise m_due stays at the clock's epoch and no pause
// waits.
void RaceClock::start() { m_due = std::chrono::steady_clock::now(); }

void RaceClock::pause(double ms)
{
    using clock = std::chrono::steady_clock;
    // m_due adds up from start, so a step that took long to draw gets a shorter wait. Once the
    // clock is past m_due the loop does not sleep at all.
    if (ms > 0)
        m_due += std::chrono::microseconds(std::llround(ms * 1000.0));
    while (clock::now() < m_due)
        std::this_thread::sleep_until(m_due);
}

std::array<int, 6> finishingOrder(const Boats& boats)
{
    std::array<int, 6> order{};
    std::iota(order.begin(), order.end(), 1);
    // stable_sort keeps boats with equal places in boat-number order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return boats.left[size_t(a - 1)] > boats.left[size_t(b - 1)];
    });
    return order;
}

} // namespace mirelda::board
