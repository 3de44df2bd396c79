#pragma once

#include <QFrame>
#include <QStringList>

class CustomLabel;
class QLabel;
class QPushButton;

// The small frame that shows a call's signature near the cursor; with
// several hints, Prev and Next page through them.
class HintWidget : public QFrame
{
    Q_OBJECT
public:
    explicit HintWidget(QWidget *parent = nullptr);

    void setHint(const QString &text);
    void setHints(const QStringList &hints);
    QStringList hints() const { return m_hints; }
    int index() const { return m_index; }
    QString text() const;
    QString counterText() const;
    bool controlsVisible() const;

public slots:
    void nextHint();
    void prevHint();

private:
    void showSelected();

    QStringList m_hints;
    int m_index = -1;
    QPushButton *m_prev;
    QPushButton *m_next;
    QLabel *m_counter;
    CustomLabel *m_label;
};
