#include "BoxRules.h"

#include <limits>

namespace data {

namespace {

constexpr double None = std::numeric_limits<double>::infinity();

// A box keeps a value v with below <= v and v < top (topKept: v <= top).
struct Keep {
    double below;
    double top;
    bool topKept;
};

// [box][method - 1]
constexpr Keep EntryKeeps[6][3] = {
    {{-None, 64, true}, {-None, 64, true}, {-None, 64, true}},
    {{-None, 9998, true}, {-None, 9998, true}, {-None, 9998, true}},
    {{-None, 10, true}, {-None, 10, true}, {-None, 10, true}},
    {{-None, 10, false}, {-None, 10, false}, {-None, 100, false}},
    {{-None, 10, false}, {-None, 100, false}, {-None, 100, false}},
    {{-None, 99, true}, {-None, 99, true}, {-None, 99, true}},
};

// The correction box has no rule on its data number and a floor on the two rate boxes.
constexpr Keep CorrectionKeeps[6][3] = {
    {{-None, None, true}, {-None, None, true}, {-None, None, true}},
    {{-None, 9998, true}, {-None, 9998, true}, {-None, 9998, true}},
    {{-None, 10, true}, {-None, 10, true}, {-None, 10, true}},
    {{0, 10, false}, {1, 10, false}, {1, 100, false}},
    {{0, 10, false}, {1, 100, false}, {1, 100, false}},
    {{-None, 99, true}, {-None, 99, true}, {-None, 99, true}},
};

constexpr Range Rates{1, 9};
constexpr Range Percentages{15, 70};
constexpr Range Boat{10, 70};

int methodIndex(int method) { return method >= 1 && method <= 3 ? method - 1 : 0; }

} // namespace

bool emptiesOnChange(BoxWindow w, int box, int method, double value)
{
    if (box < 0 || box > 5)
        return false;
    const Keep& k = (w == BoxWindow::Entry ? EntryKeeps : CorrectionKeeps)[box][methodIndex(method)];
    if (value < k.below)
        return true;
    return k.topKept ? value > k.top : value >= k.top;
}

bool enterRange(int box, int method, Range& range)
{
    switch (box) {
    case WinRateBox: range = Rates; return true;
    case RecentBox: range = method == 3 ? Percentages : Rates; return true;
    case LocalBox: range = method == 1 ? Rates : Percentages; return true;
    case BoatBox: range = Boat; return true;
    default: return false;
    }
}

float forceIntoRange(int box, int method, float value, bool& moved)
{
    moved = false;
    Range r{};
    if (!enterRange(box, method, r))
        return value;
    float v = value;
    // The boat percentage applies its top bound first; with lo < hi the result is the same.
    if (box == BoatBox) {
        if (v > r.hi)
            v = r.hi;
        if (v < r.lo)
            v = r.lo;
    } else {
        if (v < r.lo)
            v = r.lo;
        if (v > r.hi)
            v = r.hi;
    }
    moved = v != value;
    return v;
}

bool allowsKey(BoxWindow w, int box, int code)
{
    const bool digit = code >= '0' && code <= '9';
    const bool numberChar = code >= '.' && code <= '9'; // ".", "/" and the digits
    if (box == BoatBox)
        return digit;
    if (w == BoxWindow::Correction && box == DataNoBox)
        return digit;
    if (w == BoxWindow::Entry && box == RecentBox && code == '\\')
        return true;
    return numberChar;
}

} // namespace data
