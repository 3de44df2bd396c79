#pragma once

#include "widgets/editors/customeventslineedit.h"

class BrowseButton;

// A file path line with a "..." chooser. text() reports the last path typed
// that existed (file or folder); the text set by the owner counts as
// existing. Windows-style texts come back with forward slashes. GUI thread
// only.
class FileInput : public CustomEventsLineEdit
{
    Q_OBJECT

public:
    explicit FileInput(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // Report whatever was typed, existing or not.
    void setAcceptMissing(bool accept) { acceptMissing_ = accept; }
    // The chooser's name filter; empty shows all files.
    void setFilter(const QString& filter) { filter_ = filter; }

signals:
    void fileChanged(const QString& file);

protected slots:
    void textChangedS();
    void openWindow();

private:
    bool acceptMissing_ = false;
    BrowseButton* browse_;
    QString lastExisting_;
    QString lastText_;
    QString filter_;
};
