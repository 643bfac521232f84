/*
 * Builds the clear hint over the list window and shows the list window's card kind in it once it
 * is open. YES, or closing the frame, brings back the list window's Command1 and then unloads the
 * window's slot, so the next opening builds it afresh.
 */
#include "Form21.h"
#include "Cards.h"
#include "DispList.h"
#include "Windows.h"

namespace race {

Form21::Form21()
{
    setCaption(QStringLiteral("Form20"));
    setTwipsClient(6240, 3405, 5625, 4275);
    setBackColor(0x0080C0FF);

    Label3 = makeLabel(this, QStringLiteral("登番  START  体重   ........を表示してから 個別にクリアして下さい"),
                       480, 120, 4695, 735, 15.75, true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3->setForeColor(0x000000FF);
    Label5 = makeKindLabel(this, 120, 2040);
    Label1 = makeBlock(this, 1800, 2760, 2175, 1215, 0x000000FF);
    Command1 = makeButton(this, QStringLiteral("YES(&Y)"), 2280, 3000, 1335, 735, 14.25);
    Command1->onClick = [this] { yes(); };
    // Closing through the frame closes the hint as its YES does.
    onCloseRequest = [this] { yes(); };
}

void Form21::LoadAndShow()
{
    showForm();
    Label5->setCaption(kindCaption(dispList()->cardKind()));
}

void Form21::yes()
{
    dispList()->Command1->show();
    slotOf<Form21>().unload();
}

} // namespace race
