#pragma once

#include <QFrame>

class QLineEdit;
class QPlainTextEdit;

// The find-and-replace bar of one code editor. Searching ignores case and
// wraps around the document once; replacing acts only on a selection that is
// a match. GUI thread only.
class SearchWidgetPascal : public QFrame
{
    Q_OBJECT
public:
    SearchWidgetPascal(QPlainTextEdit *editor, QWidget *parent = nullptr);

    QLineEdit *findEdit() const { return m_findEdit; }
    QLineEdit *replaceEdit() const { return m_replaceEdit; }

public slots:
    void startSearch(QString text);
    bool findNext(bool doNotWrap);
    bool findNext() { return findNext(false); }
    bool findPrev(bool doNotWrap);
    bool findPrev() { return findPrev(false); }
    void replace();
    void replaceAndFind();
    void replaceAll();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool find(bool backward, bool doNotWrap);
    // Both replace forms need a find text and a replacement that is more
    // than a change of case.
    bool canReplace() const;

    QPlainTextEdit *m_editor;
    bool m_wrapPending = false;
    QLineEdit *m_findEdit;
    QLineEdit *m_replaceEdit;
};
