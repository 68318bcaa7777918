/*
 * Runs a dialog through the showModal hook when one is set, otherwise with the dialog's own
 * exec().
 */
#include "workspace/ui/workspaceservices.h"

#include <QDialog>

void WorkspaceServices::ShowModal(QDialog* dialog) const
{
    if (showModal)
        showModal(dialog);
    else
        dialog->exec();
}

QDateTime WorkspaceServices::Now() const
{
    return now ? now() : shell.Now();
}
