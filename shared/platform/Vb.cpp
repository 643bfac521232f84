/*
 * Turns numbers into the shortest text that reads back as the same value, reads the number a typed
 * text starts with, and brings doubles into a single or a bounded integer without overflow. vbFont
 * sizes a font for a 96-dpi layout, and installFontSubstitutions, called once at start-up, lets
 * the Windows Gothic names resolve to IPA fonts.
 */
#include "Vb.h"

#include <charconv>
#include <cfloat>
#include <cmath>

namespace platform {

namespace {

template <typename T>
QString shortestOf(T v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (v == 0)
        return QStringLiteral("0");
    char buf[512];
    const T a = std::fabs(v);
    // Plain digits for every everyday magnitude; exponent form only where digits would run long.
    const bool plain = a >= T(1e-5) && a < T(1e15);
    auto res = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                     : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    if (!plain)
        s = s.toUpper();
    return s;
}

} // namespace

QString shortestText(float v) { return shortestOf(v); }
QString shortestText(double v) { return shortestOf(v); }

double leadingNumber(const QString& text)
{
    // Blanks, tabs and line breaks are passed over wherever they stand, as a typed box reads.
    std::string s;
    s.reserve(size_t(text.size()));
    for (QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        // A non-ASCII character becomes a byte that is no digit, sign, point or exponent letter,
        // so the scan stops there.
        s.push_back(c.unicode() < 128 ? char(c.unicode()) : '\x01');
    }
    size_t i = 0;
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        num.push_back(s[i++]);
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        num.push_back(s[i++]);
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        num.push_back(s[i++]);
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            num.push_back(s[i++]);
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // A D exponent is written as e for strtod, so "1.5D3" reads 1500; an exponent letter with no
    // digits after it is dropped, so "2e" reads 2.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exp.push_back(s[j++]);
        size_t expDigits = 0;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            exp.push_back(s[j++]);
            ++expDigits;
        }
        if (expDigits > 0)
            num += exp;
    }
    double v = std::strtod(num.c_str(), nullptr);
    if (std::isnan(v))
        return 0;
    // strtod gives infinity on overflow, as for "1e999"; it is clamped so the caller always gets a
    // finite value.
    if (std::isinf(v))
        return v > 0 ? DBL_MAX : -DBL_MAX;
    return v;
}

float toSingle(double v)
{
    if (std::isnan(v))
        return 0.0f;
    if (v > double(FLT_MAX))
        return FLT_MAX;
    if (v < -double(FLT_MAX))
        return -FLT_MAX;
    return float(v);
}

int roundHalfEven(double v, int lo, int hi, int outside)
{
    if (!std::isfinite(v))
        return outside;
    const double r = std::nearbyint(v); // the default rounding mode sends halves to even
    // The range is checked after rounding: with hi 10, 10.4 gives 10 but 10.6 rounds to 11 and
    // gives outside.
    if (r < lo || r > hi)
        return outside;
    return int(r);
}

QFont vbFont(const QString& family, double points, bool bold)
{
    QFont f(family);
    // The layouts were drawn on a 96-dpi screen: a point is 4/3 of a pixel there.
    f.setPixelSize(qMax(1, int(points * 4.0 / 3.0 + 0.5)));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void installFontSubstitutions()
{
    QFont::insertSubstitutions(QString::fromUtf8(MsGothic), {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")});
    QFont::insertSubstitutions(QString::fromUtf8(MsPGothic), {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
    QFont::insertSubstitutions(QStringLiteral("MS Gothic"), {QStringLiteral("IPAGothic")});
    QFont::insertSubstitutions(QStringLiteral("MS PGothic"), {QStringLiteral("IPAPGothic")});
}

} // namespace platform
