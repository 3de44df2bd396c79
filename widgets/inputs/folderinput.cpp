#include "widgets/inputs/folderinput.h"

#include "widgets/inputs/browsebutton.h"
#include "widgets/inputs/pathtext.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// An empty path is the current folder.
bool folderExists(const QString& path)
{
    return path.isEmpty() || QFileInfo(path).isDir();
}

} // namespace

FolderInput::FolderInput(QWidget* parent)
    : CustomEventsLineEdit(parent)
    , browse_(new BrowseButton(this))
{
    connect(browse_, &QPushButton::clicked, this, &FolderInput::openWindow);
    connect(this, &CustomEventsLineEdit::dblClick, this, &FolderInput::openWindow);
    connect(this, &QLineEdit::textChanged, this, &FolderInput::textChangedS);
}

void FolderInput::setText(const QString& text)
{
    // A stored value may name a folder missing on this machine; leaving the
    // editor untouched must not replace it.
    lastExisting_ = text;
    QLineEdit::setText(text);
}

QString FolderInput::text() const
{
    const QString typed = QLineEdit::text();
    const QString start = acceptMissing_ || folderExists(typed) ? typed : lastExisting_;
    // A cleared cell stays cleared rather than becoming the root.
    if (start.isEmpty())
        return QString();
    QString folder = PathText::normalised(start);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void FolderInput::textChangedS(const QString& text)
{
    if (folderExists(text))
        lastExisting_ = text;
    emit folderChanged(this->text());
}

void FolderInput::openWindow()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Open Directory"), QLineEdit::text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!folder.isEmpty())
        QLineEdit::setText(folder);
}
