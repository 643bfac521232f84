/*
 * Holds the row logic shared by the entry and correction boxes. SaveRow reads the boxes, can force
 * values into range and copies them into the module state. It then computes the total and, when
 * the data number names a racer row, stores that row in memory, in the grid's total cell and in
 * the file. RestoreRow and CheckDuplicate first reload the racer rows from the file, then refill
 * the boxes or mark the registration box. The grid helpers reach the list window's grid at the row
 * DataRow derives from State::DataNo.
 */
#include "RacerRowBox.h"
#include "Ability.h"
#include "DispList.h"
#include "RacerTable.h"
#include "State.h"
#include "Windows.h"

#include <platform/Runtime.h>
#include <platform/Vb.h>

namespace data {

RacerRowBox::RacerRowBox(BoxWindow kind, const QString& designCaption, int width, int height) : m_kind(kind)
{
    setCaption(designCaption);
    setTwipsClient(3150, 4005, width, height);
    setFixedSize(size());
    setBackColor(BoxBack);
    setFont(platform::vbFont(QString::fromUtf8(platform::MsPGothic), 12, true));
}

bool RacerRowBox::spaceClear(int n, int key)
{
    // Any key other than SPACE returns false and leaves the box untouched, so the caller goes on
    // to handle it.
    if (key != ' ')
        return false;
    box(n)->clear();
    if (n == ToubanBox)
        box(n)->setBackColor(Yellow);
    return true;
}

float RacerRowBox::boxValue(int n) const
{
    return platform::toSingle(platform::leadingNumber(box(n)->text()));
}

// This is 0 while DataNo is unset or outside 1..64, and a 0 row makes echo, showRowOf, the store
// in SaveRow and RestoreRow do nothing.
int RacerRowBox::currentRow() const { return DataRow(state().DataNo); }

void RacerRowBox::focusColors(int focused)
{
    for (int n = 0; n <= 6; ++n)
        box(n)->setBackColor(n == focused ? Yellow : LightCyan);
}

void RacerRowBox::allBoxes(quint32 color)
{
    for (int n = 0; n <= 6; ++n)
        box(n)->setBackColor(color);
}

void RacerRowBox::echo(int col, float value)
{
    const int row = currentRow();
    if (row == 0)
        return;
    platform::ListGrid* g = dispList()->GridList;
    g->setRow(row);
    g->setCol(col);
    g->setText(value);
}

void RacerRowBox::showRowOf(int row, Zero zero)
{
    if (row == 0)
        return;
    platform::ListGrid* g = dispList()->GridList;
    g->setRow(row);
    for (int f = 1; f <= tables::TotalAbility; ++f) {
        g->setCol(f);
        const float v = state().NouriyokuList.at(row, f);
        // A stored 0 shows as "-" with Dash, as an empty cell with Blank, and as 0 with AsNumber;
        // a nonzero value always shows as a number.
        if (v == 0 && zero != Zero::AsNumber)
            g->setText(zero == Zero::Dash ? QStringLiteral("-") : QString());
        else
            g->setText(v);
    }
}

void RacerRowBox::showRow(Zero zero) { showRowOf(currentRow(), zero); }

void RacerRowBox::SaveRow(bool forceRanges)
{
    State& s = state();
    const float dataNo = boxValue(DataNoBox);
    // A number past the racer rows names no row: nothing may reach rows 65..70.
    if (dataNo > tables::RacerRows) {
        platform::beep();
        // With DataNo 0 the total is still computed and shown in box 6, but the row store below is
        // skipped.
        s.DataNo = 0;
    } else {
        s.DataNo = dataNo;
    }

    std::array<float, 6> v{};
    // v is filled by box number and read back by table field at the store, so box n and field n
    // must name the same value.
    for (int n = ToubanBox; n <= BoatBox; ++n) {
        v[size_t(n)] = boxValue(n);
        if (forceRanges) {
            bool moved = false;
            const float forced = forceIntoRange(n, s.AbilityMethod, v[size_t(n)], moved);
            if (moved) {
                box(n)->setText(platform::shortestText(forced));
                v[size_t(n)] = forced;
            }
        }
    }
    s.Touban = v[ToubanBox];
    s.WinRate = v[WinRateBox];
    s.RecentRate = v[RecentBox];
    s.LocalRate = v[LocalBox];
    s.BoatRate = v[BoatBox];

    const float total = ComputeTotal(s.AbilityMethod, s.WeightNow, s.WeightRecent, s.WeightLocal, s.WinRate,
                                     s.RecentRate, s.LocalRate, s.BoatRate, s.TotalAbility);
    // Box 6 gets the total even when no row is stored.
    box(6)->setText(platform::shortestText(total));

    const int row = currentRow();
    if (row == 0)
        return;
    tables::NouriyokuTable& list = s.NouriyokuList;
    list.at(row, 0) = s.DataNo;
    for (int f = tables::Touban; f <= tables::BoatRate; ++f)
        list.at(row, f) = v[size_t(f)];
    list.at(row, tables::TotalAbility) = total;
    echo(tables::TotalAbility, total);
    // Only fields 1..6 of this row reach the file; field 0 and the other rows are not written
    // here.
    WriteRow(list, row);
}

void RacerRowBox::RestoreRow()
{
    const int row = currentRow();
    if (row == 0)
        return;
    for (int n = 1; n <= 6; ++n)
        box(n)->setBackColor(LightCyan);
    tables::NouriyokuTable& list = state().NouriyokuList;
    // Every racer row is reloaded, not only this one, so unsaved in-memory changes to any row are
    // replaced by the file's values.
    ReadTable(list, tables::RacerRows);
    for (int n = 1; n <= 6; ++n)
        box(n)->setText(platform::shortestText(list.at(row, n)));
    showRowOf(row);
    // The focus goes to the window's own save button, which is supplied by the subclass.
    platform::setFocus(saveButton());
}

void RacerRowBox::CheckDuplicate()
{
    tables::NouriyokuTable& list = state().NouriyokuList;
    ReadTable(list, tables::RacerRows);
    // The row being worked on is not its own duplicate: re-saving a stored racer is no clash.
    const bool taken = FindDuplicate(list, boxValue(ToubanBox), currentRow()) != 0;
    box(ToubanBox)->setBackColor(taken ? Red : Yellow);
    // showDoneMark does nothing unless the window overrides it.
    showDoneMark(taken);
}

} // namespace data
