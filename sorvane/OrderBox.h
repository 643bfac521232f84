// What the entry box and the correction box share: their look, the order box with its live
// echo into the list, the key rule of the order box, the focus colours and the way back to
// the list.
#pragma once

#include <platform/Controls.h>

#include <string>

namespace sorvane {

class OrderBox : public platform::Form {
    Q_OBJECT
public:
    // The constants in which the two boxes differ.
    struct Look {
        const char* caption;
        int left, top;
        const char* spaceHint;
        Qt::Alignment spaceHintAlign;
        const char* finishCaption;
        int endLeft, endWidth;
    };

    static constexpr quint32 Yellow = 0x000FFFFF;   // the box with the focus
    static constexpr quint32 LightCyan = 0x00FFFF80; // the others

    platform::Label* Label1;          // "レースＮＯ"
    platform::TextBox* Text1;         // the race
    platform::Label* Label2;          // "進入"
    platform::TextBox* Text2;         // the order
    platform::Label* Label4;          // the SPACE hint
    platform::ButtonFrame* Label3;    // red block behind the finishing button
    platform::CommandButton* Command1; // finishing button
    platform::CommandButton* Command2; // END

protected:
    explicit OrderBox(const Look& look);

    // A box made of Text1's look: multi-line, centred, light cyan.
    platform::TextBox* makeBox(int left, int top, int width, int height, double points, bool bold);
    // The opening step starts with this, so that the box that gets the focus raises its
    // GotFocus also when it held the focus when the window was last hidden.
    void prepareArrival() { lastFocusArrival = nullptr; }
    // Paints `focused` yellow and the other value boxes light cyan.
    void focusColors(platform::TextBox* focused);
    // Enter in the order box; the correction box never receives it.
    virtual void orderEnter() {}

    // Puts back the stored order of every race but `keep` that holds an order typed and not
    // confirmed, in the working copy and in its grid cell.
    void dropUnconfirmed(int keep);
    // Back to the list: the list enabled, its buttons shown, this box hidden.
    void finish();

    // The race for which the user typed or erased in the order box (0: none); an order is
    // stored from the box only for this race.
    int m_orderRace = 0;
    QList<platform::TextBox*> m_valueBoxes;

private:
    void orderChanged();
    void orderKey(int& key);
};

} // namespace sorvane
