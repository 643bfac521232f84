#include "BenchCommon.h"

namespace bench {

void runStartup();

void run(QApplication&)
{
    runStartup();
}

} // namespace bench
