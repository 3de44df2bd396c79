#pragma once

#include "widgets/editors/customeventslineedit.h"

class BrowseButton;

// A folder path line with a "..." chooser. text() reports the folder with a
// trailing "/": the typed folder when it exists, else the last existing one
// typed; the text set by the owner counts as existing. Windows-style texts
// come back with forward slashes. GUI thread only.
class FolderInput : public CustomEventsLineEdit
{
    Q_OBJECT

public:
    explicit FolderInput(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // Report whatever was typed, existing or not.
    void setAcceptMissing(bool accept) { acceptMissing_ = accept; }

signals:
    void folderChanged(const QString& folder);

protected slots:
    void textChangedS(const QString& text);
    void openWindow();

private:
    bool acceptMissing_ = false;
    BrowseButton* browse_;
    QString lastExisting_;
};
