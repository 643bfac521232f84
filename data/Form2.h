// The racer entry box: the user types a data number and a racer's values, row after row,
// and each save stores the row with its total ability.
#pragma once

#include "RacerRowBox.h"

namespace data {

class Form2 : public RacerRowBox {
    Q_OBJECT
public:
    Form2();
    void LoadAndShow();

    platform::TextBox* Text7; // echo of the data number being worked on
    platform::Label *Label1, *Label2, *Label3, *Label4, *Label5, *Label6; // captions of Text0..Text5
    platform::Label* Label7;  // caption of the total
    platform::Label* Label10; // 済み: the typed registration number is stored already
    platform::Label *Label11, *Label12, *Label13, *Label9; // ranges of Text2..Text5
    platform::Label *Label16, *Label17, *Label14;          // hints
    platform::CommandButton* Command1; // 入力終了
    platform::Label* Label18;          // frame of 入力終了
    platform::CommandButton* Command2; // 次入力へ
    platform::Label* Label8;           // frame of 次入力へ

protected:
    QWidget* saveButton() const override { return Command2; }
    void showDoneMark(bool shown) override { Label10->setVisible(shown); }

private:
    void changed(int n);
    void keyPress(int n, int& code);
    void enter(int n);
    void gotFocus(int n);
    void nextRow();
    void finish();
};

} // namespace data
