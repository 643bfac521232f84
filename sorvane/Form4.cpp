/*
 * Runs the correction box for the race in RaceNo on OrderBox's shared controls. LoadAndShow
 * reloads the working copy, puts the race in the race box and gives the focus to the empty order
 * box. FinishCorrection turns the typed text into an order, stores what CorrectionStores returns
 * for it, writes the table, refreshes the list's cell and closes the box.
 */
#include "Form4.h"
#include "DispList.h"
#include "Orders.h"
#include "State.h"
#include "Windows.h"

#include <Tables.h>

namespace sorvane {

namespace {
const OrderBox::Look CorrectionLook{"進入訂正", 4530, 4425, "\"SPACE\" は  クリア", Qt::AlignLeft,
                                    "訂正終了(&E)", 1440, 1335};
}

Form4::Form4() : OrderBox(CorrectionLook)
{
    setDefaultButton(Command1);
    Text2->onGotFocus = [this] {
        focusColors(Text2);
        Text2->setText(QString());
    };
    Command1->onClick = [this] { FinishCorrection(); };
}

void Form4::LoadAndShow()
{
    prepareArrival();
    showForm();
    dispList()->setFormEnabled(false);
    State& s = state();
    ReloadWorkingCopy();
    // RaceNo is a float, and int() drops any fraction, so 3.0 shows as 3.
    Text1->setText(QString::number(int(s.RaceNo)));
    Text2->setText(QString());
    Text2->setBackColor(Yellow);
    platform::setFocus(Text2);
}

void Form4::FinishCorrection()
{
    State& s = state();
    const int race = currentRace();
    if (race) {
        const std::string order = OrderOf(Text2->text());
        s.DigitSum = short(tables::DigitSum(order));
        s.SnList.v[size_t(race)] = CorrectionStores(order);
    }
    WriteSnTable();
    if (race)
        dispList()->setOrderCell(race, OrderCellText(s.SnList.v[size_t(race)]));
    finish();
}

} // namespace sorvane
