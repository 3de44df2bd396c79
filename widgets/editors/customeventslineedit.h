#pragma once

#include <QLineEdit>

// A line edit that asks its owner to move on instead of acting: Return asks
// for the next row, Right at the end of the text and Tab for the next
// column, a double click for a pop-up editor. The common base of the
// line-based editors of the table delegate (paths, multi-value lines) and of
// the script editor's expression field. GUI thread only.
class CustomEventsLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CustomEventsLineEdit(QWidget* parent = nullptr);

    // Owner-set: Escape clears the text when set.
    bool clearOnEscape = false;
    // Owner-set: shown as a tool tip when a key with character text leaves
    // the text unchanged (a character the validator refuses, for example).
    QString errorText;

signals:
    void dblClick();
    void rightPressed();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};
