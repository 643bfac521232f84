// data's title window: shown first, it sets the weights and opens the method window.
#pragma once

#include <TitleForm.h>

namespace data {

class Form1 : public platform::TitleForm {
    Q_OBJECT
public:
    Form1();
    void LoadAndShow();
};

} // namespace data
