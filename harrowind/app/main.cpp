#include "harrowind/app/harrowindrun.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    // Console use; no event loop is run.
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return runHarrowind(args);
}
