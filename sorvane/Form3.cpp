#include "Form3.h"
#include "DispList.h"
#include "Orders.h"
#include "State.h"
#include "Windows.h"

#include <Tables.h>
#include <platform/Vb.h>

namespace sorvane {

namespace {
const OrderBox::Look EntryLook{"進入入力", 4515, 4440, "\"SPACE\" は クリア", Qt::AlignHCenter,
                               "入力終了(&E)", 1680, 1215};
}

Form3::Form3() : OrderBox(EntryLook)
{
    Text3 = makeBox(480, 1560, 615, 495, 15.75, true);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Command1);
    setTabOrder(Command1, Command2);

    Text1->setFiltered(true);
    Text1->onGotFocus = [this] {
        focusColors(Text1);
        Text1->setText(QString());
    };
    Text1->onChange = [this] { raceChanged(); };
    Text1->onKeyPress = [this](int& key) { raceKey(key); };

    Text2->onGotFocus = [this] {
        focusColors(Text2);
        m_orderRace = 0;
        Text2->setText(QString());
    };

    Command1->onClick = [this] { FinishEntry(); };
}

void Form3::LoadAndShow()
{
    prepareArrival();
    showForm();
    dispList()->setFormEnabled(false);
    ReloadWorkingCopy();
    m_orderRace = 0;
    // The race here is the one in the race box: a race the correction box was opened for
    // since must not carry over, also when the box is already empty and emptying it again
    // changes nothing.
    state().RaceNo = platform::toSingle(platform::leadingNumber(Text1->text()));
    platform::setFocus(Text1);
}

void Form3::raceChanged()
{
    State& s = state();
    s.RaceNo = platform::toSingle(platform::leadingNumber(Text1->text()));
    // The race is changing: whatever was typed for the one before and never confirmed is
    // given up.
    dropUnconfirmed(0);
    if (s.RaceNo > tables::Races || s.RaceNo < 1) {
        Text1->setBackColor(Yellow);
        Text1->setText(QString());
    }
}

void Form3::raceKey(int& key)
{
    if (key == 32) {
        key = 0;
        Text1->setText(QString());
    } else if (key == 13) {
        key = 0;
        platform::sendTab();
    } else if (key < '0' || key > '9') {
        key = 0;
    }
}

void Form3::orderEnter()
{
    State& s = state();
    const int race = currentRace();
    const std::string order = OrderOf(Text2->text());
    if (race)
        s.SnList.v[size_t(race)] = order;
    s.DigitSum = short(tables::DigitSum(order));
    if (!EntryAccepts(s.DigitSum)) {
        Text2->setText(QString());
        m_orderRace = 0;
        if (race)
            dispList()->setOrderCell(race, QString());
        LoadAndShow();
    }
    if (race) {
        const std::string& entry = s.SnList.v[size_t(race)];
        const bool shown = entry == tables::SnFixedEntry || !Text2->text().isEmpty();
        dispList()->setOrderCell(race, shown ? TypedCellText(entry) : QString());
    }
    dropUnconfirmed(race);
    WriteSnTable();
    Text3->setText(QString::number(race));
    // The box's text has been dealt with; 入力終了 must not store it again for another race.
    m_orderRace = 0;
    platform::setFocus(Text1);
}

void Form3::FinishEntry()
{
    State& s = state();
    const int race = currentRace();
    // Only an order typed or erased for the race in the race box is stored: a text left over
    // from the race before would otherwise be copied into this one, and a box that merely
    // emptied itself on arrival would erase the race's stored order.
    const bool typedForRace = race && m_orderRace == race;
    if (typedForRace) {
        const std::string order = OrderOf(Text2->text());
        s.SnList.v[size_t(race)] = order;
        s.DigitSum = short(tables::DigitSum(order));
        if (!EntryAccepts(s.DigitSum))
            LoadAndShow();
    }
    dropUnconfirmed(typedForRace ? race : 0);
    WriteSnTable();
    if (race)
        dispList()->setOrderCell(race, OrderCellText(s.SnList.v[size_t(race)]));
    finish();
}

} // namespace sorvane
