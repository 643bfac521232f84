// Small helpers that lay out data's controls from their designer values (twips, colours
// as &H00BBGGRR&, fonts in points).
#pragma once

#include <platform/Controls.h>
#include <platform/Vb.h>

namespace data {

inline constexpr quint32 Unset = 0xFFFFFFFF;

// A label at its place; `back` Unset leaves the window's colour showing through.
platform::Label* addLabel(QWidget* parent, const QString& caption, int left, int top, int width, int height,
                          quint32 back = Unset, quint32 fore = Unset, double points = 0, bool bold = true);
// A command button; points 0 keeps the window's font.
platform::CommandButton* addButton(QWidget* parent, const QString& caption, int left, int top, int width,
                                   int height, double points = 0);
// A value box, centred text, filtered to its key rule.
platform::TextBox* addBox(QWidget* parent, int left, int top, int width, int height, double points);

// The Windows font of data's windows.
inline QFont pGothic(double points) { return platform::vbFont(QString::fromUtf8(platform::MsPGothic), points, true); }

} // namespace data
