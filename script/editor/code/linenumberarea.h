#pragma once

#include "script/editor/code/linesinfo.h"

#include <QWidget>

class ScriptRedactor;

// The line-number gutter at the left of a ScriptRedactor. The editor paints
// it; a click on a number marks that line (a visual mark only), a second
// click on the same number clears the mark.
class LineNumberArea : public QWidget
{
    Q_OBJECT
public:
    explicit LineNumberArea(ScriptRedactor *editor);

    QSize sizeHint() const override;
    int selectedLine() const { return m_selectedLine; }
    const LinesInfo &linesInfo() const { return m_linesInfo; }
    void setLinesInfo(const LinesInfo &info) { m_linesInfo = info; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    ScriptRedactor *m_editor;
    int m_selectedLine = -1;
    LinesInfo m_linesInfo;
};
