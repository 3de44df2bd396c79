#pragma once

#include <QString>

#include <functional>

class ProgramTableFile;
class QWidget;

// Tells the user that a program's table file could not be read and is kept:
// in Qt's warning output, through log when given (the program's log view),
// and in a message box over window that opens once the event loop runs, so
// that it neither holds the start-up nor appears before the window.
void reportUnreadable(QWidget *window, const ProgramTableFile &file,
                      const std::function<void(const QString &text, const QString &problem)> &log);
