/*
 * Shows the correction box for the grid row and column a user clicked, fills it from the stored
 * row, and writes each edit into the table and the grid. A ProgramStep around the code's own box
 * updates keeps them from counting as edits, so m_edited records only what the user changed. Enter
 * saves at once. 訂正終了 saves only an edited row and otherwise rereads the table, then hands the
 * list back through takeBack. END saves under the same rule and ends the program.
 */
#include "Form3.h"
#include "DispList.h"
#include "Layout.h"
#include "RacerTable.h"
#include "State.h"
#include "Windows.h"

#include <platform/Runtime.h>

namespace data {

namespace {
constexpr quint32 Back = BoxBack;
constexpr int Lefts[7] = {240, 1320, 2520, 3600, 4680, 5760, 6840};

platform::Label* centred(platform::Label* l)
{
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Holds the program-step mark for the length of a step.
struct ProgramStep {
    // Steps nest: code inside a step can open another, and m_programStep returns to 0 only when
    // the outermost step ends, also on an early return.
    explicit ProgramStep(int& depth) : d(depth) { ++d; }
    ~ProgramStep() { --d; }
    int& d;
};
} // namespace

Form3::Form3() : RacerRowBox(BoxWindow::Correction, QStringLiteral("TEISEI"), 8010, 2775)
{

    Label1 = centred(addLabel(this, QStringLiteral("データ番号"), 240, 120, 735, 495, 0x008080FF));
    const char* const captions[5] = {"登番", "現勝率", "近勝率", "当地％", "ﾎﾞｰﾄ％"};
    std::array<platform::Label*, 5> labels{};
    for (int k = 0; k < 5; ++k)
        labels[size_t(k)] =
            centred(addLabel(this, QString::fromUtf8(captions[k]), Lefts[k + 1], 240, 855, 375, LightCyan));
    Label2 = labels[0];
    Label3 = labels[1];
    Label4 = labels[2];
    Label5 = labels[3];
    Label6 = labels[4];
    Label7 = centred(addLabel(this, QStringLiteral("総合"), 6840, 240, 735, 375, 0x0080FFFF));

    Text[0] = addBox(this, Lefts[0], 720, 735, 450, 15.75);
    Text[0]->setForeColor(0x00000000);
    for (int n = 1; n <= 6; ++n)
        Text[size_t(n)] = addBox(this, Lefts[n], 840, 855, 450, 15.75);
    Text[6]->setFiltered(false);
    Text[1]->fitDigits(4); // registration numbers
    allBoxes(LightCyan);

    Label10 = centred(addLabel(this, QStringLiteral("済み"), 1320, 1440, 855, 375, Red, 0x0000FFFF, 14.25));
    Label10->hide();
    Label8 = addLabel(this, QStringLiteral("\"SPACE\" 入力 は BOX内をクリア"), 2520, 1440, 4695, 375, Back, Red, 14.25);
    Label17 = addLabel(this, QString(), 5640, 1920, 1815, 735, Red);
    Command2 = addButton(this, QStringLiteral("END(&X)"), 3360, 2040, 1215, 495, 14.25);
    Command1 = addButton(this, QStringLiteral("訂正終了(&E)"), 5760, 2040, 1575, 495);
    Label17->lower();

    // Tab runs through the seven boxes, then 訂正終了 and END.
    for (int n = 0; n < 6; ++n)
        setTabOrder(box(n), box(n + 1));
    setTabOrder(box(6), Command1);
    setTabOrder(Command1, Command2);

    for (int n = 0; n <= 6; ++n) {
        if (n <= 5) {
            box(n)->onChange = [this, n] { changed(n); };
            box(n)->onKeyPress = [this, n](int& code) { keyPress(n, code); };
        }
        // The data-number box gets no focus handler; the total box gets only this one.
        if (n >= 1)
            box(n)->onGotFocus = [this, n] {
                if (isVisible())
                    focusColors(n);
            };
    }
    // Captions 0 to 4 move the focus to boxes 1 to 5; the data-number caption has no click
    // handler.
    for (int k = 0; k < 5; ++k)
        labels[size_t(k)]->onClick = [this, k] { platform::setFocus(box(k + 1)); };

    Command1->onClick = [this] { leave(); };
    Command2->onClick = [this] {
        if (m_edited)
            SaveRow(false);
        platform::endProgram(0);
    };
    // Only 訂正終了 gives the list back; closing through the frame would leave it disabled.
    onCloseRequest = [] {};
}

void Form3::LoadAndShow()
{
    State& s = state();
    // The whole opening is a program step, so the text set into the boxes does not mark the row as
    // edited.
    ProgramStep step(m_programStep);
    showForm();
    DispList* list = dispList();
    list->showButtons(false);
    list->setEnabled(false);
    Label10->hide();
    // The clicked grid row is taken as the data number, since column 0 numbers the rows from 1.
    s.DataNo = s.ClickedRow;
    box(0)->setText(platform::shortestText(s.ClickedRow));
    if (s.AbilityMethod == 2) {
        Label5->setCaption(QStringLiteral("当地％"));
    } else if (s.AbilityMethod == 3) {
        Label4->setCaption(QStringLiteral("近勝％"));
        Label5->setCaption(QStringLiteral("当地％"));
    }
    ReadTable(s.NouriyokuList, tables::RacerRows);
    box(0)->setText(platform::shortestText(s.ClickedRow));
    const int row = currentRow();
    for (int n = 1; n <= 6; ++n)
        box(n)->setText(platform::shortestText(s.NouriyokuList.at(row, n)));
    allBoxes(LightCyan);
    setCaption(QStringLiteral("データ"));
    // Clears an edit flag left over from an earlier opening.
    m_edited = false;
    const int col = int(s.ClickedCol);
    // The clicked column names the box to edit: it is marked yellow and gets the focus.
    if (col >= 1 && col <= 5) {
        box(col)->setBackColor(Yellow);
        platform::setFocus(box(col));
    }
}

void Form3::changed(int n)
{
    // Any change outside a program step, the data number's included, marks the row as edited.
    if (m_programStep == 0)
        m_edited = true;
    if (n == DataNoBox)
        return; // read only when the box saves
    State& s = state();
    const int method = s.AbilityMethod;
    float v = boxValue(n);
    // The Correction rules put floors on the two rate boxes, and no beep sounds here. Under method
    // 2 a recent rate of 0.5 empties because that box keeps 1 up to, but not including, 10; under
    // method 1 the floor is 0.
    if (emptiesOnChange(BoxWindow::Correction, n, method, v)) {
        box(n)->clear();
        v = boxValue(n);
    }
    switch (n) {
    case ToubanBox: s.Touban = v; break;
    case WinRateBox: s.WinRate = v; break;
    case RecentBox: s.RecentRate = v; break;
    case LocalBox: s.LocalRate = v; break;
    default: s.BoatRate = v; break;
    }
    if (n == ToubanBox) {
        CheckDuplicate();
        echo(n, v);
        return;
    }
    // The recent cell and field take the value already forced into the box's range.
    bool moved = false;
    // For example, under method 1 a recent rate of 9.5 passes the change rule because it is under
    // 10, and is then written and echoed as 9 while State keeps 9.5.
    const float shown = n == RecentBox ? forceIntoRange(n, method, v, moved) : v;
    echo(n, shown);
    if (const int row = currentRow())
        s.NouriyokuList.at(row, n) = shown;
    if (n == BoatBox)
        box(n)->setBackColor(v < 10 ? Red : LightCyan);
}

void Form3::keyPress(int n, int& code)
{
    const int key = code;
    code = 0;
    if (spaceClear(n, key))
        return;
    // Unlike in the entry box, a lowercase n also restores from the data-number box; the restore
    // runs as a program step so its box updates are not edits.
    if (key == 'n' && n != ToubanBox && !box(ToubanBox)->text().isEmpty()) {
        {
            ProgramStep step(m_programStep);
            RestoreRow();
        }
        // The restore leaves the data-number box as it is: a number edited to another row
        // still makes the next save copy the row there.
        m_edited = DataRow(boxValue(DataNoBox)) != currentRow();
        return;
    }
    // Enter saves from every box and always beeps.
    if (key == 13) {
        enter(n);
        platform::beep();
        return;
    }
    // In this window the data-number and boat boxes take only digits, and a backslash is refused
    // in every box.
    if (allowsKey(BoxWindow::Correction, n, key)) {
        code = key;
        return;
    }
    platform::beep();
}

void Form3::enter(int n)
{
    {
        // Enter saves whether or not anything was edited, inside a program step; the edit flag is
        // then cleared so that leaving does not save again.
        ProgramStep step(m_programStep);
        SaveRow(true);
        allBoxes(LightCyan);
        showRow();
    }
    m_edited = false;
    // From the data-number box the focus goes to END; from any other box it goes to 訂正終了.
    platform::setFocus(n == DataNoBox ? static_cast<QWidget*>(Command2) : Command1);
}

void Form3::leave()
{
    // An edited row is saved before the list is given back.
    if (m_edited) {
        SaveRow(false);
    } else {
        // Nothing was edited, so nothing is written; the grid row shows the stored row again.
        ReadTable(state().NouriyokuList, tables::RacerRows);
        showRow();
    }
    dispList()->takeBack();
    hide();
}

} // namespace data
