// The legend of the racer notes: the user reads what each note code means.
#pragma once

#include <platform/Controls.h>

#include <QPlainTextEdit>

namespace mirelda {

class Form71 : public platform::Form {
    Q_OBJECT
public:
    Form71();
    // Shows the window with the focus on 戻る(&R).
    void LoadAndShow();

    // The legend, one line a row, as the box first holds it.
    static QString legend();

    QPlainTextEdit* Text1; // the legend; typing changes it for the run only
    platform::CommandButton* Command2; // back to the notes
    platform::CommandButton* Command1; // END
};

} // namespace mirelda
