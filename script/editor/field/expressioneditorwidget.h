#pragma once

#include "config/script/scripttextinterface.h"
#include "widgets/editors/customeventslineedit.h"

#include <QPersistentModelIndex>

class ExpressionDialog;
class QHBoxLayout;
class QPushButton;
class ScriptCompiler;

// The one-line input of an expression cell: a line edit with a narrow
// "....." button at its right edge that, like a double click, opens the
// script editor window in expression mode on the line's text. The field is
// also the script the window edits, so the window reads and writes the text
// through the ScriptTextInterface part.
//
// A null compiler or window given to the constructor is replaced by one the
// field creates and deletes; given ones are never deleted. The compiler is
// in single-expression mode (2) after construction.
//
// The window runs a modal loop on the field. A table view closes its cell
// editor when the window takes the focus and deletes it later; that delete
// is held back until the window has returned, and a field destroyed all the
// same (its parent went away) leaves the window and the compiler alive until
// the window's loop has ended. GUI thread only.
class ExpressionEditorWidget : public CustomEventsLineEdit, public ScriptTextInterface
{
    Q_OBJECT

public:
    ExpressionEditorWidget(ScriptCompiler* compiler, ExpressionDialog* dialog, QWidget* parent = nullptr);
    ~ExpressionEditorWidget() override;
    ExpressionEditorWidget(const ExpressionEditorWidget&) = delete;
    ExpressionEditorWidget& operator=(const ExpressionEditorWidget&) = delete;

    // Called once by the creator after it has set index.
    void createButton();

    ScriptCompiler* compiler() const { return compiler_; }
    ExpressionDialog* dialog() const { return dialog_; }
    bool ownsCompiler() const { return ownsCompiler_; }
    bool ownsDialog() const { return ownsDialog_; }
    // Null until createButton.
    QPushButton* button() const { return button_; }
    // True while the window runs on this field.
    bool windowOpen() const { return run_ != nullptr; }

    // ScriptTextInterface: both texts are the live text, so only edits made
    // in the window mark the expression modified.
    QString savedText() const override;
    QString text() const override;
    // Empty: the window shows the caption "Expression".
    QString title() const override;
    void setText(const QString& text) override;
    void prepareCompiler() override;
    QObject* object() override;

    // The model cell the field edits; set by the creator.
    QPersistentModelIndex index;

signals:
    // Emitted when the modal window has returned (the text saved into the
    // field or left as it was), so the owner can commit the cell.
    void windowClosed();

public slots:
    // Opens the window on the field; in expression mode returns when the
    // window has closed, with whether the user saved.
    bool clickButton();

protected:
    bool event(QEvent* e) override;

private:
    // What one opening of the window needs after the field is gone.
    struct WindowRun
    {
        bool fieldGone = false;
        bool deleteRequested = false;
    };

    ScriptCompiler* compiler_ = nullptr;
    ExpressionDialog* dialog_ = nullptr;
    bool ownsCompiler_ = false;
    bool ownsDialog_ = false;
    QPushButton* button_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
    WindowRun* run_ = nullptr;
};
