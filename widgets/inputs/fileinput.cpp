#include "widgets/inputs/fileinput.h"

#include "widgets/inputs/browsebutton.h"
#include "widgets/inputs/pathtext.h"

#include <QFileDialog>
#include <QFileInfo>

FileInput::FileInput(QWidget* parent)
    : CustomEventsLineEdit(parent)
    , browse_(new BrowseButton(this))
{
    connect(browse_, &QPushButton::clicked, this, &FileInput::openWindow);
    connect(this, &CustomEventsLineEdit::dblClick, this, &FileInput::openWindow);
    connect(this, &QLineEdit::textChanged, this, &FileInput::textChangedS);
}

void FileInput::setText(const QString& text)
{
    // A stored value may name a file missing on this machine; leaving the
    // editor untouched must not replace it.
    lastExisting_ = text;
    QLineEdit::setText(text);
}

QString FileInput::text() const
{
    return PathText::normalised(acceptMissing_ ? lastText_ : lastExisting_);
}

void FileInput::textChangedS()
{
    const QString typed = QLineEdit::text();
    // An empty path is the current folder.
    if (typed.isEmpty() || QFileInfo::exists(typed))
        lastExisting_ = typed;
    if (typed == lastText_)
        return;
    lastText_ = typed;
    emit fileChanged(text());
}

void FileInput::openWindow()
{
    const QString file =
        QFileDialog::getOpenFileName(this, tr("Select file"), QLineEdit::text(), filter_);
    if (!file.isEmpty())
        QLineEdit::setText(file);
}
