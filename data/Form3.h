// The racer correction box: the user corrects one stored row picked in the grid and saves
// it with its new total ability.
#pragma once

#include "RacerRowBox.h"

namespace data {

class Form3 : public RacerRowBox {
    Q_OBJECT
public:
    Form3();
    void LoadAndShow();

    platform::Label* Label1;                               // caption of the data number
    platform::Label *Label2, *Label3, *Label4, *Label5, *Label6; // captions of Text1..Text5
    platform::Label* Label7;                               // caption of the total
    platform::Label* Label10;                              // 済み, never shown here
    platform::Label* Label8;                               // SPACE hint
    platform::CommandButton* Command1; // 訂正終了
    platform::CommandButton* Command2; // END
    platform::Label* Label17;          // frame of 訂正終了, always red

    // Whether a box was edited since the row was opened, restored or saved.
    bool edited() const { return m_edited; }

protected:
    QWidget* saveButton() const override { return Command1; }

private:
    void changed(int n);
    void keyPress(int n, int& code);
    void enter(int n);
    void leave();

    // Steps of the program that fill boxes; what they write is no edit of the user's.
    int m_programStep = 0;
    bool m_edited = false;
};

} // namespace data
