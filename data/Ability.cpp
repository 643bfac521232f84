#include "Ability.h"

#include <platform/Vb.h>

#include <cmath>

namespace data {

namespace {

// Under the first method the boat percentage enters as the number its text shows, so a
// stored 63.3 counts as 63.3 and not as the single just below it.
double asShown(float v)
{
    bool ok = false;
    const double d = platform::shortestText(v).toDouble(&ok);
    return ok ? d : double(v);
}

} // namespace

float ComputeTotal(int method, float weightNow, float weightRecent, float weightLocal,
                   float C, float R, float L, float B, float& totalAbility)
{
    // Products and sums of singles stay singles; the literals 0.15 and 0.1 are doubles
    // and carry every step after them into double precision.
    const int sixteen = 2 * 8;
    double t;
    switch (method) {
    case RatesOnly: {
        const float sum = C * weightNow + R * weightRecent + L * weightLocal;
        const float mean = sum / 3;
        const float base = mean + float(sixteen);
        t = double(base) + asShown(B) * 0.1 + 2;
        break;
    }
    case LocalPercent: {
        const float rates = C * weightNow + R * weightRecent;
        const double sum = double(rates) + double(L) * 0.15 * double(weightLocal);
        t = sum / 3 + sixteen + double(B) * 0.1 + 2;
        break;
    }
    default: {
        const float now = C * weightNow;
        const double sum = double(now) + double(R) * 0.15 * double(weightRecent)
                           + double(L) * 0.15 * double(weightLocal);
        t = sum / 3 + sixteen + double(B) * 0.1 + 2;
        break;
    }
    }
    totalAbility = platform::toSingle(t);
    const float tenfold = totalAbility * 10;
    return std::floor(tenfold) / 10;
}

} // namespace data
