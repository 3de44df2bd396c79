#pragma once

#include <QList>
#include <QString>

class QObject;

// One editable script text as the script editor sees it. The editor asks
// for the text and the title, hands the edited text back, lets the holder
// prepare the shared compiler before it compiles, opens the holder's
// library scripts as further tabs, and watches object()'s destroyed()
// signal to close its view when the holder goes away.
//
// The destructor and libraries() are defined in the configuration library;
// the editor and every other implementer only link them.
class ScriptTextInterface
{
public:
    ScriptTextInterface() = default;
    virtual ~ScriptTextInterface();

    // The text as last stored; the editor compares it with its own text to
    // tell whether a tab is modified.
    virtual QString savedText() const = 0;
    // The text the editor loads into a new tab.
    virtual QString text() const = 0;
    // The caption of the script's tab.
    virtual QString title() const = 0;
    // Stores an edited text (the editor's save).
    virtual void setText(const QString& text) = 0;
    // Configures the shared compiler for this script before the editor
    // compiles it.
    virtual void prepareCompiler() = 0;
    // Further scripts the editor opens as extra tabs; none by default.
    virtual QList<ScriptTextInterface*> libraries();
    // The object that implements the interface.
    virtual QObject* object() = 0;

protected:
    ScriptTextInterface(const ScriptTextInterface&) = default;
    ScriptTextInterface& operator=(const ScriptTextInterface&) = default;
};
