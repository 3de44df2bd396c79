#include "harrowind/app/harrowindrun.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    // Console use; no event loop is run.
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    return runHarrowind(args.size() > 1 ? args.at(1) : QString());
}
