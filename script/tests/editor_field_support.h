#pragma once

#include "script/editor/code/scriptredactor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Drives the modal expression window from timers, since the code under
// test blocks in the window's own loop.
namespace fieldtest {

// A visible, modal top-level widget whose class is (or derives) className.
inline QWidget* shownModal(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits(className) && w->isVisible() && w->windowModality() != Qt::NonModal)
            return w;
    }
    return nullptr;
}

struct Step
{
    bool ran = false;
    bool timedOut = false;
};

// Runs action once a modal widget of className shows; gives up (and closes
// whatever modal window is left, so the test cannot hang) after a generous
// deadline.
inline std::shared_ptr<Step> whenShown(const char* className, std::function<void(QWidget*)> action)
{
    auto step = std::make_shared<Step>();
    auto* timer = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(30000);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (QWidget* w = shownModal(className)) {
            timer->stop();
            timer->deleteLater();
            step->ran = true;
            action(w);
            return;
        }
        if (deadline->hasExpired()) {
            timer->stop();
            timer->deleteLater();
            step->timedOut = true;
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        }
    });
    timer->start();
    return step;
}

// The code editor of the window's main (first) tab.
inline ScriptRedactor* mainEditor(QWidget* window)
{
    const QList<ScriptRedactor*> editors = window->findChildren<ScriptRedactor*>();
    return editors.isEmpty() ? nullptr : editors.first();
}

// Replaces the main editor's text as a user edit would (undoable, marks the
// tab modified).
inline void editText(QWidget* window, const QString& text)
{
    if (ScriptRedactor* editor = mainEditor(window)) {
        editor->selectAll();
        editor->insertPlainText(text);
    }
}

inline void invoke(QWidget* window, const char* slot)
{
    QMetaObject::invokeMethod(window, slot, Qt::DirectConnection);
}

// Answers the next message box with button.
inline std::shared_ptr<Step> answerBox(QMessageBox::StandardButton button)
{
    return whenShown("QMessageBox", [button](QWidget* w) {
        if (QAbstractButton* b = static_cast<QMessageBox*>(w)->button(button))
            b->click();
    });
}

} // namespace fieldtest
