// Conversions every window relies on: colours, twips, number texts, fonts.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace platform {

// Colours are written as &H00BBGGRR&: blue in the high byte, red in the low one.
inline QColor vbColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Layouts are given in twips; the screen has 15 twips a pixel.
inline constexpr int TwipsPerPixel = 15;
inline int twips(double t) { return int(t / TwipsPerPixel + (t >= 0 ? 0.5 : -0.5)); }

// The shortest decimal text that reads back as the same single: "0.35", "0.3", "20", "100000".
QString shortestText(float v);
// The same for a double.
QString shortestText(double v);

// The leading number of a text as a box reads it: blanks are skipped, an empty or
// non-numeric text reads 0, "12abc" reads 12, "2.5" 2.5, "-3" -3. Always finite.
double leadingNumber(const QString& text);

// A double stored into a single, saturated so that it stays finite (NaN reads 0).
float toSingle(double v);

// Whole number nearest to v, a half going to the even neighbour (1.5 and 2.5 give 2).
// Anything not finite or outside lo..hi gives `outside`.
int roundHalfEven(double v, int lo, int hi, int outside = 0);

// Fonts by their Windows names; the Japanese Gothic families are substituted by IPA Gothic.
inline constexpr const char* MsGothic = "ＭＳ ゴシック";
inline constexpr const char* MsPGothic = "ＭＳ Ｐゴシック";
QFont vbFont(const QString& family, double points, bool bold = false);
void installFontSubstitutions();

} // namespace platform
