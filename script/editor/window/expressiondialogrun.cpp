#include "script/editor/window/expressiondialog.h"

#include "script/editor/window/scripttabs.h"

void ExpressionDialog::doRun(TRunMode mode)
{
    Q_UNUSED(mode);
}

void ExpressionDialog::doRun()
{
    doRun(RunToBreak);
}

void ExpressionDialog::doDebugStep()
{
    doRun(SingleStep);
}

void ExpressionDialog::updateOutputs()
{
}

void ExpressionDialog::setRemoteTargets(const QString &name, const QStringList &hosts, int port)
{
    Q_UNUSED(name);
    Q_UNUSED(hosts);
    Q_UNUSED(port);
}

void ExpressionDialog::connectRemote(bool on)
{
    Q_UNUSED(on);
}
