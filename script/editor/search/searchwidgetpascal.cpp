/*
 * Drives the search through QPlainTextEdit::find(), so the editor's own text cursor is both the
 * starting point and the result: a hit is left selected there. The next and previous slots share
 * one search routine, which on a miss jumps to the far end of the document and tries again unless
 * told not to wrap. Replacing works on that same selection, so a single replace depends on where
 * the last search or the user left the cursor, while replacing all starts from the top.
 */
#include "script/editor/search/searchwidgetpascal.h"

#include "widgets/inputs/textbuttonwidth.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

SearchWidgetPascal::SearchWidgetPascal(QPlainTextEdit *editor, QWidget *parent)
    : QFrame(parent)
    , m_editor(editor)
    , m_findEdit(new QLineEdit(this))
    , m_replaceEdit(new QLineEdit(this))
{
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QGridLayout(this);
    auto *prev = new QPushButton(tr("Prev"), this);
    auto *next = new QPushButton(tr("Next"), this);
    auto *close = new QPushButton(tr("Close"), this);
    auto *replaceButton = new QPushButton(tr("Replace"), this);
    // The doubled ampersand shows as a single "&"; a lone one would mark the next character as a
    // shortcut key.
    auto *replaceFind = new QPushButton(tr("Replace && Find"), this);
    auto *replaceAllButton = new QPushButton(tr("Replace All"), this);
    // Unlike the labels, the object names are not translated, so a findChild() lookup works
    // whatever the language.
    prev->setObjectName(QStringLiteral("prev"));
    next->setObjectName(QStringLiteral("next"));
    close->setObjectName(QStringLiteral("close"));
    replaceButton->setObjectName(QStringLiteral("replace"));
    replaceFind->setObjectName(QStringLiteral("replaceAndFind"));
    replaceAllButton->setObjectName(QStringLiteral("replaceAll"));

    // Each button as wide as its text, so that the fields keep the room.
    for (QPushButton *button : {prev, next, close, replaceButton, replaceFind, replaceAllButton})
        button->setFixedWidth(textButtonWidth(button));

    auto *prevNext = new QHBoxLayout;
    prevNext->addWidget(prev);
    prevNext->addWidget(next);
    layout->addWidget(new QLabel(tr("Find:"), this), 0, 0);
    layout->addWidget(m_findEdit, 0, 1);
    layout->addLayout(prevNext, 0, 2);
    layout->addWidget(close, 0, 5);
    layout->addWidget(new QLabel(tr("Replace:"), this), 1, 0);
    layout->addWidget(m_replaceEdit, 1, 1);
    layout->addWidget(replaceButton, 1, 2);
    layout->addWidget(replaceFind, 1, 3);
    layout->addWidget(replaceAllButton, 1, 4);
    // The fields take the room the buttons leave; a text of twelve
    // characters stays readable when the bar is narrow.
    layout->setColumnStretch(1, 1);
    const int fieldWidth = m_findEdit->fontMetrics().averageCharWidth() * 12;
    m_findEdit->setMinimumWidth(fieldWidth);
    m_replaceEdit->setMinimumWidth(fieldWidth);

    // A code editor's search signal carries its selected text; a plain
    // editor has none and is searched through the slots alone.
    if (editor->metaObject()->indexOfSignal("search(QString)") >= 0) {
        // The string form of connect() is needed because QPlainTextEdit itself declares no such
        // signal; the signal is known only through the editor's meta-object at run time.
        connect(editor, SIGNAL(search(QString)), this, SLOT(startSearch(QString)));
        connect(editor, SIGNAL(search(QString)), this, SLOT(show()));
    }
    connect(close, &QPushButton::pressed, this, &QWidget::hide);
    // findNext and findPrev are overloaded; the form without arguments is picked, which allows
    // wrapping.
    connect(next, &QPushButton::pressed, this, QOverload<>::of(&SearchWidgetPascal::findNext));
    connect(prev, &QPushButton::pressed, this, QOverload<>::of(&SearchWidgetPascal::findPrev));
    connect(replaceButton, &QPushButton::pressed, this, &SearchWidgetPascal::replace);
    connect(replaceFind, &QPushButton::pressed, this, &SearchWidgetPascal::replaceAndFind);
    connect(replaceAllButton, &QPushButton::pressed, this, &SearchWidgetPascal::replaceAll);
}

void SearchWidgetPascal::startSearch(QString text)
{
    m_findEdit->setText(text);
    m_findEdit->setFocus();
}

// Selects the next or previous hit and returns whether there was one. An empty find text is a
// plain miss and leaves the cursor alone.
bool SearchWidgetPascal::find(bool backward, bool doNotWrap)
{
    const QString text = m_findEdit->text();
    if (text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_editor->find(text, flags))
        return true;
    // The second call, made after the jump below, stops here, so a text that does not occur cannot
    // recurse forever.
    if (doNotWrap || m_wrapPending)
        return false;
    m_wrapPending = true;
    // A backward search goes on from the end and a forward one from the start. With the only hit
    // above the cursor, the first forward try fails and the second finds it from the top.
    m_editor->moveCursor(backward ? QTextCursor::End : QTextCursor::Start);
    const bool found = find(backward, doNotWrap);
    m_wrapPending = false;
    return found;
}

bool SearchWidgetPascal::findNext(bool doNotWrap)
{
    return find(false, doNotWrap);
}

bool SearchWidgetPascal::findPrev(bool doNotWrap)
{
    return find(true, doNotWrap);
}

bool SearchWidgetPascal::canReplace() const
{
    const QString text = m_findEdit->text();
    return !text.isEmpty() && text.compare(m_replaceEdit->text(), Qt::CaseInsensitive) != 0;
}

void SearchWidgetPascal::replace()
{
    if (!canReplace())
        return;
    QTextCursor cursor = m_editor->textCursor();
    // Ignores case as find() does; an exact comparison would turn down a hit such as "Begin" for
    // the find text "begin".
    if (cursor.selectedText().compare(m_findEdit->text(), Qt::CaseInsensitive) != 0)
        return;
    // Removing the selection and inserting the new text become one undo step.
    cursor.beginEditBlock();
    cursor.insertText(m_replaceEdit->text());
    cursor.endEditBlock();
    m_editor->setTextCursor(cursor);
}

void SearchWidgetPascal::replaceAndFind()
{
    // The replacement leaves the cursor behind the new text, so the search goes on from there. If
    // nothing was replaced, the search still moves to the next hit.
    replace();
    findNext();
}

void SearchWidgetPascal::replaceAll()
{
    if (!canReplace())
        return;
    QTextCursor edit = m_editor->textCursor();
    // Edit blocks count for the whole document, so the insertions made through other cursors below
    // are undone together in one step.
    edit.beginEditBlock();
    m_editor->moveCursor(QTextCursor::Start);
    // Wrapping must stay off: with "a" replaced by "aa", a wrapped search would find the new text
    // again and never end. Without it, "a a" becomes "aa aa" and the loop stops.
    while (findNext(true)) {
        // Inserting leaves the cursor after the replacement, so a
        // replacement that contains the find text is not found again.
        QTextCursor match = m_editor->textCursor();
        match.insertText(m_replaceEdit->text());
        m_editor->setTextCursor(match);
    }
    edit.endEditBlock();
}

void SearchWidgetPascal::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape hides the bar; with a modifier held, the key goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}
