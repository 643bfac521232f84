#pragma once

#include <QString>

class QApplication;

namespace bench {

void run(QApplication& app);

struct Figure {
    QString what;
    double value;
    QString unit;
    double reference;
    QString referenceText;
    bool met;
};

void print(const Figure& f);

} // namespace bench
