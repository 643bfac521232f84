/*
 * Lays out and drives the entry box, where a user types a data number and then a racer's values
 * box by box. Each change is checked against the Entry rules of BoxRules, stored in State and,
 * once a current row exists, echoed to the list grid and written to its table cell. Enter forces a
 * value into the method's range and tabs on. In the boat box, Enter saves the row and moves to
 * 次入力へ, which saves and restarts the box through LoadAndShow for the next row. 入力終了 saves and
 * hands control back to the list through takeBack.
 */
#include "Form2.h"
#include "DispList.h"
#include "Layout.h"
#include "RacerTable.h"
#include "State.h"
#include "Windows.h"

#include <platform/Runtime.h>

namespace data {

namespace {
constexpr quint32 Back = BoxBack;
constexpr quint32 RangeBack = 0x000080FF;
constexpr quint32 PercentBack = 0x0080FFFF;
constexpr quint32 Black = 0x00000000;
constexpr int BoxLefts[7] = {1080, 2280, 3360, 4440, 5520, 6600, 7680};
} // namespace

Form2::Form2() : RacerRowBox(BoxWindow::Entry, QStringLiteral("Input Box"), 8775, 3750)
{

    Label1 = addLabel(this, QStringLiteral("データ番号"), 1080, 120, 735, 495, 0x008080FF);
    Text[0] = addBox(this, BoxLefts[0], 720, 735, 450, 15.75);
    Text7 = addBox(this, 1200, 1320, 495, 360, 12);
    Text7->setFiltered(false);
    Label2 = addLabel(this, QStringLiteral("登番 (&T)"), 2280, 120, 855, 495, RangeBack, Black);
    Label3 = addLabel(this, QStringLiteral("現勝率(&G)"), 3360, 120, 855, 495, LightCyan);
    Label4 = addLabel(this, QStringLiteral("近勝率(&K)"), 4440, 120, 855, 495, LightCyan, Black);
    Label5 = addLabel(this, QStringLiteral("当地 (&J)"), 5520, 120, 855, 495, LightCyan);
    Label6 = addLabel(this, QStringLiteral("ﾎﾞｰﾄ％(&B)"), 6600, 120, 855, 495, PercentBack, Black);
    Label7 = addLabel(this, QStringLiteral("総合"), 7800, 240, 735, 375, 0x0080FF80);
    for (int n = 1; n <= 6; ++n)
        Text[size_t(n)] = addBox(this, BoxLefts[n], 840, 855, 450, 15.75);
    // Text[6] shows the total: like Text7 it is unfiltered, and the loop below gives it only a
    // focus handler, not the change and key handlers of boxes 0 to 5.
    Text[6]->setFiltered(false);
    Text[1]->fitDigits(4); // registration numbers
    for (int n = 0; n <= 6; ++n)
        box(n)->setBackColor(LightCyan);
    Text7->setBackColor(LightCyan);

    Label10 = addLabel(this, QStringLiteral("済み"), 2280, 1440, 855, 375, Red, 0x0000FFFF, 15.75);
    Label10->hide();
    Label11 = addLabel(this, QStringLiteral("1-9"), 3360, 1440, 855, 375, RangeBack, Unset, 15.75);
    Label12 = addLabel(this, QString(), 4440, 1440, 940, 375, RangeBack, Unset, 15.75);
    Label13 = addLabel(this, QString(), 5520, 1440, 940, 375, RangeBack, Unset, 15.75);
    Label9 = addLabel(this, QStringLiteral("10-70"), 6600, 1440, 975, 375, RangeBack, Unset, 15.75);

    Label8 = addLabel(this, QString(), 120, 2160, 1815, 855, Back);
    Label18 = addLabel(this, QString(), 6840, 2160, 1815, 735, Back);
    Command2 = addButton(this, QStringLiteral("次入力へ(&N)"), 240, 2280, 1575, 615);
    Command1 = addButton(this, QStringLiteral("入力終了(&E)"), 6960, 2280, 1575, 495);
    Label8->lower();
    Label18->lower();

    Label16 = addLabel(this, QStringLiteral("\"Space\"入力  はＢＯＸ内をクリア"), 2160, 2160, 4335, 375, Unset, 0x000000FF,
                       14.25);
    Label17 = addLabel(this, QStringLiteral("[\\]  は  近勝率 = 現勝率"), 2160, 2640, 3615, 375, Unset, 0x0000FFFF, 14.25);
    Label14 = addLabel(this, QStringLiteral("\"ALT\"+\"K\" 等で そのBOXへ移動"), 2160, 3120, 4815, 375, Unset, 0x0000FFFF,
                       14.25);

    // Each caption's access key moves the focus into its box.
    Label2->setFocusTarget(Text[1]);
    Label3->setFocusTarget(Text[2]);
    Label4->setFocusTarget(Text[3]);
    Label5->setFocusTarget(Text[4]);
    Label6->setFocusTarget(Text[5]);

    // Tab runs through the seven boxes, then 入力終了 before 次入力へ, and ends at the echo box.
    const std::array<QWidget*, 10> order = {Text[0], Text[1], Text[2], Text[3], Text[4],
                                            Text[5], Text[6], Command1, Command2, Text7};
    for (size_t i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    const std::array<platform::Label*, 6> captions = {Label1, Label2, Label3, Label4, Label5, Label6};
    for (int n = 0; n <= 6; ++n) {
        if (n <= 5) {
            captions[size_t(n)]->onClick = [this, n] { platform::setFocus(box(n)); };
            box(n)->onChange = [this, n] { changed(n); };
            box(n)->onKeyPress = [this, n](int& code) { keyPress(n, code); };
        }
        box(n)->onGotFocus = [this, n] { gotFocus(n); };
    }
    Command2->onGotFocus = [this] {
        Label8->setBackColor(Red);
        Label18->setBackColor(Back);
    };
    // Merely taking focus on 入力終了 saves the row; the visibility check keeps focus moves while the
    // box is hidden from saving. finish saves once more when the button is clicked.
    Command1->onGotFocus = [this] {
        if (!isVisible())
            return;
        Label18->setBackColor(Red);
        Label8->setBackColor(Back);
        SaveRow(false);
    };
    Command2->onClick = [this] { nextRow(); };
    Command1->onClick = [this] { finish(); };
    // Only 入力終了 gives the list back; closing through the frame would leave it disabled.
    onCloseRequest = [] {};
}

// Runs at every opening and again for each new row from nextRow: it disables the list, empties all
// seven boxes and rereads the table.
void Form2::LoadAndShow()
{
    showForm();
    DispList* list = dispList();
    list->refreshNow();
    list->setEnabled(false);
    platform::setFocus(box(0));
    for (int n = 0; n <= 6; ++n)
        box(n)->clear();
    // The data number is what the emptied box reads, even where it was empty already and
    // no change ran (a fresh box after a correction).
    state().DataNo = boxValue(DataNoBox);

    // Captions and range labels follow the method. Method 1 keeps the constructor's captions and
    // is the only method that shows the backslash hint, though the copy in changed works under
    // every method.
    switch (state().AbilityMethod) {
    case 1:
        Label17->show();
        Label12->setCaption(QStringLiteral("1-9"));
        Label13->setCaption(QStringLiteral("1-9"));
        break;
    case 2:
        Label17->hide();
        Label5->setCaption(QStringLiteral("当地％(&J)"));
        Label5->setBackColor(PercentBack);
        Label12->setCaption(QStringLiteral("1-9"));
        Label13->setCaption(QStringLiteral("15-70"));
        break;
    default:
        Label17->hide();
        Label4->setCaption(QStringLiteral("近勝％(&K)"));
        Label4->setBackColor(PercentBack);
        Label5->setCaption(QStringLiteral("当地％(&J)"));
        Label5->setBackColor(PercentBack);
        Label12->setCaption(QStringLiteral("15-70"));
        Label13->setCaption(QStringLiteral("15-70"));
        break;
    }
    ReadTable(state().NouriyokuList, tables::RacerRows);
    setCaption(QStringLiteral("データ"));
}

void Form2::changed(int n)
{
    State& s = state();
    platform::TextBox* t = box(n);
    // A lone "\" in the recent box copies the current rate.
    if (n == RecentBox && t->text() == QStringLiteral("\\")) {
        s.RecentRate = s.WinRate;
        t->setText(platform::shortestText(s.WinRate));
        return;
    }
    float v = boxValue(n);
    // Values outside what the Entry rules keep are cleared and read again from the emptied box.
    // For example, a data number of 65 lies above the kept 64, so it beeps and empties; under
    // method 1 a recent rate of 10 empties because that box keeps only values under 10.
    if (emptiesOnChange(BoxWindow::Entry, n, s.AbilityMethod, v)) {
        if (n == DataNoBox)
            platform::beep();
        t->clear();
        v = boxValue(n);
    }
    switch (n) {
    // The data number only updates State and returns before any row is touched.
    case DataNoBox: s.DataNo = v; return;
    case ToubanBox: s.Touban = v; break;
    case WinRateBox: s.WinRate = v; break;
    case RecentBox: s.RecentRate = v; break;
    case LocalBox: s.LocalRate = v; break;
    default: s.BoatRate = v; break;
    }
    // CheckDuplicate runs on every change of the registration number; the number is echoed below
    // but not written to its table cell here.
    if (n == ToubanBox)
        CheckDuplicate();
    const int row = currentRow();
    // With currentRow() at 0 nothing is echoed or written.
    if (row == 0)
        return;
    echo(n, v);
    if (n != ToubanBox)
        s.NouriyokuList.at(row, n) = v;
}

void Form2::keyPress(int n, int& code)
{
    State& s = state();
    // Outside the data-number box, each key first refreshes the Text7 echo of DataNo.
    if (n != DataNoBox)
        Text7->setText(platform::shortestText(s.DataNo));
    const int key = code;
    // The key is swallowed by default; only a character that allowsKey passes is handed back to
    // the box.
    code = 0;
    if (spaceClear(n, key))
        return;
    // A lowercase n restores the row instead of typing once a registration number is in its box;
    // in the data-number box it is an ordinary rejected key.
    if (n != DataNoBox && key == 'n' && !box(ToubanBox)->text().isEmpty()) {
        RestoreRow();
        return;
    }
    if (key == 13) {
        enter(n);
        if (n != DataNoBox)
            platform::beep();
        return;
    }
    if (allowsKey(BoxWindow::Entry, n, key)) {
        code = key;
        return;
    }
    // The data-number box rejects keys silently.
    if (n != DataNoBox)
        platform::beep();
}

void Form2::enter(int n)
{
    switch (n) {
    case DataNoBox:
        Text7->clear();
        platform::sendTab();
        return;
    case ToubanBox:
        Label10->hide();
        platform::sendTab();
        return;
    default:
        break;
    }
    // Boxes 2 to 5 are forced into the method's range and rewritten only if the value moved. For
    // example, under method 3 a local percentage of 80 becomes 70, and a current rate of 0.5
    // becomes 1.
    bool moved = false;
    const float v = forceIntoRange(n, state().AbilityMethod, boxValue(n), moved);
    if (moved)
        box(n)->setText(platform::shortestText(v));
    // The boat box is the last value, so Enter there saves the row, shows it in the grid and moves
    // focus to 次入力へ instead of tabbing.
    if (n != BoatBox) {
        platform::sendTab();
        return;
    }
    SaveRow(false);
    allBoxes(LightCyan);
    showRow();
    platform::setFocus(Command2);
}

void Form2::gotFocus(int n)
{
    if (!isVisible())
        return;
    focusColors(n);
    // Back in the data number, the row starts afresh.
    if (n == DataNoBox)
        for (int k = 1; k <= 6; ++k)
            box(k)->clear();
}

// Saves, shows the grid row with Zero::Dash, empties the boxes and restarts through LoadAndShow,
// which rereads the table and sets DataNo from the empty box.
void Form2::nextRow()
{
    SaveRow(false);
    showRow(Zero::Dash);
    box(0)->clear();
    for (int n = 1; n <= 6; ++n)
        box(n)->clear();
    platform::setFocus(box(0));
    LoadAndShow();
}

// Saves, shows the grid row with Zero::Blank, returns control and focus to the list's END button,
// then unloads the box through unloadForm2.
void Form2::finish()
{
    SaveRow(false);
    showRow(Zero::Blank);
    DispList* list = dispList();
    list->takeBack();
    platform::setFocus(list->Command1);
    unloadForm2();
}

} // namespace data
