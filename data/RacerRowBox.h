// What the entry box and the correction box share: the seven boxes of one racer row and
// the row operations on them (save, restore, duplicate check, grid echo).
#pragma once

#include "BoxRules.h"

#include <platform/Controls.h>

#include <array>

namespace data {

inline constexpr quint32 Yellow = 0x000FFFFF;
inline constexpr quint32 LightCyan = 0x00FFFF80;
inline constexpr quint32 Red = 0x000000FF;
inline constexpr quint32 BoxBack = 0x00800000;

class RacerRowBox : public platform::Form {
    Q_OBJECT
public:
    // Both boxes: dark blue, fixed border, 12-point bold, over the list.
    RacerRowBox(BoxWindow kind, const QString& designCaption, int width, int height);

    // Text0 data number, Text1..Text5 the row's values, Text6 the total (shown only).
    std::array<platform::TextBox*, 7> Text{};

    platform::TextBox* box(int n) const { return Text[size_t(n)]; }
    // The leading number of a box's text, as a single.
    float boxValue(int n) const;

    // Reads the boxes, computes the total, shows it, and with a data number set stores
    // fields 1..6 of that row in memory, in the grid's total cell and in the file. With
    // `forceRanges` each value is first forced into its box's Enter range, and a value
    // that moved is written back into its box.
    void SaveRow(bool forceRanges);
    // Refills the boxes and the grid row from the stored row of the data number.
    void RestoreRow();
    // Marks the registration box red when another row stores its number.
    void CheckDuplicate();

protected:
    // The button the restore leaves the focus on.
    virtual QWidget* saveButton() const = 0;
    // The "済み" mark, where the window shows one.
    virtual void showDoneMark(bool) {}

    // The focused box yellow and the other six light cyan.
    void focusColors(int focused);
    void allBoxes(quint32 color);
    // The grid cell of the current data number's row; nothing while no number is set.
    void echo(int col, float value);
    // How a 0 shows in a refreshed grid row.
    enum class Zero { AsNumber, Dash, Blank };
    // Grid row of the data number, columns 1..6, from the table in memory.
    void showRow(Zero zero = Zero::AsNumber);
    void showRowOf(int row, Zero zero = Zero::AsNumber);
    int currentRow() const;
    // SPACE empties the box (the registration box turns yellow); true when the key was SPACE.
    bool spaceClear(int n, int key);

    BoxWindow m_kind;
};

} // namespace data
