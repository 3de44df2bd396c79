/*
 * Takes the texts out of the table file at once and passes them to the three outlets, so the
 * message box that the timer opens later works on copies and no longer needs the file object.
 */
#include "apps/repository/unreadablefilenotice.h"

#include "apps/repository/programtablefile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
#include <QTimer>

void reportUnreadable(QWidget *window, const ProgramTableFile &file,
                      const std::function<void(const QString &text, const QString &problem)> &log)
{
    // A single arg() fills both places, since Qt replaces each occurrence of the lowest-numbered
    // marker.
    const QString text = QCoreApplication::translate(
                             "ProgramTableFile",
                             "%1 could not be read and is kept as it is. Once the table is changed, the file is "
                             "moved aside as %1.unreadable-<time> and the table is saved in its place.")
                             .arg(file.fileName());
    const QString problem = file.problem();
    qWarning().noquote() << text << problem;
    if (log)
        log(text, problem);
    // The window is the timer's context: a window gone first cancels it.
    QTimer::singleShot(0, window, [window, text, problem] {
        auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), text,
                                    QMessageBox::Ok, window);
        box->setInformativeText(problem);
        // open() returns without waiting for an answer, so the box has to delete itself once it is
        // closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}
