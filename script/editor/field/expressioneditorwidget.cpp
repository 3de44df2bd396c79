#include "script/editor/field/expressioneditorwidget.h"

#include "script/editor/window/expressiondialog.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "widgets/inputs/textbuttonwidth.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// Single-expression mode of the compiler.
constexpr int expressionMode = 2;

} // namespace

ExpressionEditorWidget::ExpressionEditorWidget(ScriptCompiler* compiler, ExpressionDialog* dialog, QWidget* parent)
    : CustomEventsLineEdit(parent)
    , compiler_(compiler)
    , dialog_(dialog)
{
    if (!compiler_) {
        compiler_ = new ScriptCompiler;
        ownsCompiler_ = true;
    }
    if (!dialog_) {
        // A top-level window; a window the caller passes keeps its compiler.
        dialog_ = new ExpressionDialog(true, nullptr);
        ownsDialog_ = true;
        dialog_->setCompiler(compiler_);
    }
    layout_ = new QHBoxLayout(this);
    layout_->setSpacing(0);
    layout_->setContentsMargins(0, 0, 0, 0);
    compiler_->setMode(expressionMode);
}

ExpressionEditorWidget::~ExpressionEditorWidget()
{
    if (run_) {
        // The window's loop is still on the stack in clickButton, which
        // deletes what the field owned once that loop has ended.
        run_->fieldGone = true;
        return;
    }
    if (ownsDialog_)
        delete dialog_;
    if (ownsCompiler_)
        delete compiler_;
}

void ExpressionEditorWidget::createButton()
{
    if (button_)
        return;
    const QString caption = QStringLiteral(".....");
    button_ = new QPushButton(caption, this);
    button_->setToolTip(tr("Open the expression editor"));
    button_->setCursor(Qt::PointingHandCursor);
    // The text's own width clips the outer dots under the frame.
    button_->setFixedWidth(textButtonWidth(button_));
    connect(button_, &QPushButton::clicked, this, &ExpressionEditorWidget::clickButton);
    connect(this, &CustomEventsLineEdit::dblClick, this, &ExpressionEditorWidget::clickButton);
    layout_->addStretch();
    layout_->addWidget(button_);
    setTextMargins(0, 0, button_->width(), 0);
}

bool ExpressionEditorWidget::clickButton()
{
    // The window is modal; a second request can only come from code.
    if (run_)
        return false;
    WindowRun run;
    run_ = &run;
    ExpressionDialog* const window = dialog_;
    ScriptCompiler* const compiler = compiler_;
    const bool ownsWindow = ownsDialog_;
    const bool ownsCompiler = ownsCompiler_;

    window->setScriptInterface(this);
    const bool saved = window->execFor();

    if (run.fieldGone) {
        if (ownsWindow)
            delete window;
        if (ownsCompiler)
            delete compiler;
        return saved;
    }
    run_ = nullptr;
    // In script mode execFor returns while the window stays open: the text
    // arrives later through setText and the owner commits it as usual. The
    // window's result is not asked: it stays set from an earlier Ok.
    if (window->expressionMode())
        emit windowClosed();
    if (run.deleteRequested)
        deleteLater();
    return saved;
}

bool ExpressionEditorWidget::event(QEvent* e)
{
    // A cell editor closed while the window runs on it is deleted only once
    // the window has returned: clickButton still uses the field after that.
    if (e->type() == QEvent::DeferredDelete && run_) {
        run_->deleteRequested = true;
        return true;
    }
    return CustomEventsLineEdit::event(e);
}

QString ExpressionEditorWidget::savedText() const
{
    return QLineEdit::text();
}

QString ExpressionEditorWidget::text() const
{
    return QLineEdit::text();
}

QString ExpressionEditorWidget::title() const
{
    return QString();
}

void ExpressionEditorWidget::setText(const QString& text)
{
    QLineEdit::setText(text);
}

void ExpressionEditorWidget::prepareCompiler()
{
    compiler_->setMode(expressionMode);
}

QObject* ExpressionEditorWidget::object()
{
    return this;
}
