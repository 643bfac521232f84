/*
 * Asks whether to clear the table shown in the list window. YES empties every race row of that
 * table, both on disk and in the grid, and NO leaves it as it is. Both answers, including closing
 * the frame, bring back the list window's END button and hide this window.
 */
#include "Form20.h"
#include "DispList.h"
#include "Windows.h"

namespace race {

Form20::Form20()
{
    setCaption(QStringLiteral("Form20"));
    setTwipsClient(6255, 4155, 5625, 3525);
    setBackColor(0x0080C0FF);

    Label3 = makeLabel(this, QStringLiteral("データ をクリア は YESをクリック"), 480, 120, 4575, 375, 15.75, true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3->setForeColor(0x000000FF);
    Label4 = makeLabel(this, QStringLiteral("中止は NOをクリック"), 480, 600, 4455, 375, 14.25, true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label4->setForeColor(0x0000FF00);
    Label5 = makeKindLabel(this, 120, 1080);

    Label1 = makeBlock(this, 360, 1800, 2175, 1455, 0x000000FF);
    Command1 = makeButton(this, QStringLiteral("YES(&Y)"), 840, 2160, 1335, 735, 14.25);
    Command1->onClick = [this] { yes(); };
    Label2 = makeBlock(this, 3000, 1800, 2175, 1455, 0x0000FF00);
    Command2 = makeButton(this, QStringLiteral("NO(&N)"), 3480, 2160, 1335, 735, 14.25);
    Command2->onClick = [this] { no(); };

    // Closing through the frame answers NO.
    onCloseRequest = [this] { no(); };
}

// The kind is copied into Label5 at each opening, and yes reads it back from there.
void Form20::LoadAndShow()
{
    showForm();
    Label5->setCaption(kindCaption(dispList()->cardKind()));
}

// Row 0 is left as it is. After the write, every cell shows the list text for 0, which is "-" for
// every kind except F.L.
void Form20::yes()
{
    const CardKind kind = kindOfCaption(Label5->caption());
    tables::CardTable& list = cardList(kind);
    for (int race = 1; race <= tables::Races; ++race)
        for (int boat = 1; boat <= tables::Boats; ++boat)
            list.at(race, boat) = 0;
    WriteCardTable(kind);
    DispList* d = dispList();
    for (int race = 1; race <= tables::Races; ++race)
        for (int boat = 1; boat <= tables::Boats; ++boat)
            d->setCell(race, boat, listCellText(kind, 0));
    d->Command1->show();
    hide();
}

void Form20::no()
{
    dispList()->Command1->show();
    hide();
}

} // namespace race
