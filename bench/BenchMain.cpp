// Measures the suite's performance figures, each against its reference, and prints them.
#include "BenchCommon.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    bench::run(app);
    return 0;
}
