/*
 * Asks whether to clear the racer table while the list stays disabled. YES and NO both go through
 * finish, which clears only for YES, then gives the list back its buttons and hides this window.
 */
#include "Form20.h"
#include "DispList.h"
#include "Layout.h"
#include "Windows.h"

namespace data {

Form20::Form20()
{
    setCaption(QStringLiteral("Form20"));
    setTwipsClient(6345, 5175, 5625, 3330);
    // The window keeps the size set from the twips client area.
    setFixedSize(size());
    setBackColor(0x0080C0FF);
    setFont(pGothic(9));

    Label3 = addLabel(this, QStringLiteral("データ をクリア は YESをクリック"), 480, 120, 4575, 375, Unset, 0x000000FF,
                      15.75);
    Label4 = addLabel(this, QStringLiteral("中止は NOをクリック"), 480, 600, 4455, 375, Unset, 0x0000FF00, 14.25);
    Label1 = addLabel(this, QStringLiteral(" "), 360, 1680, 2175, 1455, 0x000000FF);
    Label2 = addLabel(this, QString(), 3000, 1680, 2175, 1455, 0x0000FF00);
    Command1 = addButton(this, QStringLiteral("YES(&Y)"), 840, 2040, 1335, 735, 14.25);
    Command2 = addButton(this, QStringLiteral("NO(&N)"), 3480, 2040, 1335, 735, 14.25);
    Label1->lower();
    Label2->lower();

    Command1->onClick = [this] { finish(true); };
    Command2->onClick = [this] { finish(false); };
    // Closing through the frame would leave the list disabled: only YES or NO close it.
    onCloseRequest = [] {};
}

void Form20::LoadAndShow()
{
    showForm();
    dispList()->setEnabled(false);
}

void Form20::finish(bool clear)
{
    DispList* list = dispList();
    // ClearTable runs before takeBack, so the list is repainted with the table already cleared.
    if (clear)
        list->ClearTable();
    list->takeBack();
    hide();
}

} // namespace data
