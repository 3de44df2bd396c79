#include "script/editor/window/expressiondialog.h"

#include "script/editor/window/scripttabs.h"

#include <QListWidget>

bool ExpressionDialog::compile()
{
    return false;
}

bool ExpressionDialog::showMessages(int kind)
{
    Q_UNUSED(kind);
    return true;
}

void ExpressionDialog::goToError(QListWidgetItem *item)
{
    Q_UNUSED(item);
}
