// Drives data as its user does: the method window, the list, mouse clicks on controls and
// grid cells, keys typed into whatever has the focus; and racer files built and read back.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <platform/Vb.h>
#include <array>
#include <functional>
#include <vector>

class QWidget;

namespace platform {
class ListGrid;
}

namespace datatest {

// A fresh run of data, through the title and method windows, up to the list window;
// onWindow sees the method window with the method picked.
void startAt(int method, const std::function<void(QWidget*)>& onWindow = {});
// データＩＮ on the list: the entry box opens, active.
void openEntryBox();

// A click as a mouse gives it: press, the queued steps, release.
void click(QWidget* w);
void clickCell(platform::ListGrid* grid, int row, int col);
// Keys into the control that has the focus; queued steps run after each.
void type(const QString& text);
void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier);
QWidget* focused();
// The ground colour a control shows, as &H00BBGGRR&.
quint32 back(const QWidget* w);

// What the list shows in columns 1..6 of a grid row.
QStringList gridRow(int row);
// True when all five buttons of the list are shown (shown) or all hidden (!shown).
bool listButtons(bool shown);

// A racer row of seven fields.
using Row = std::array<float, 7>;
// 490 records; rows not given are 0. `filler` goes into the unread bytes of every record.
QByteArray racerFile(const std::vector<std::pair<int, Row>>& rows, char filler = '\0');
Row storedRow(const QByteArray& file, int row);
// Bytes of records first..last (1-based).
QByteArray records(const QByteArray& file, int first, int last);

inline constexpr const char* RacerFileName = "Nouriyoku.Text";

} // namespace datatest
