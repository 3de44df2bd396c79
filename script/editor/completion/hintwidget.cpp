/*
 * Keeps a list of hints and an index into it, and shows the selected one in a label beside its
 * paging controls. Both setters fill the list and size the frame to its content, with a single
 * hint hiding the controls. The Prev and Next buttons are wired to slots that move the index with
 * wraparound and redraw through showSelected.
 */
#include "script/editor/completion/hintwidget.h"

#include "script/editor/code/fixedfont.h"
#include "script/editor/completion/customlabel.h"

#include <QGridLayout>
#include <QPushButton>

HintWidget::HintWidget(QWidget *parent)
    : QFrame(parent)
    , m_prev(new QPushButton(tr("Prev"), this))
    , m_next(new QPushButton(tr("Next"), this))
    , m_counter(new QLabel(this))
    , m_label(new CustomLabel(this))
{
    setFont(editorFixedFont(12));
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    m_prev->setFlat(true);
    m_next->setFlat(true);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_prev, 0, 0);
    layout->addWidget(m_counter, 0, 1);
    layout->addWidget(m_next, 0, 2);
    layout->addWidget(m_label, 0, 3);
    connect(m_prev, &QPushButton::clicked, this, &HintWidget::prevHint);
    connect(m_next, &QPushButton::clicked, this, &HintWidget::nextHint);
}

QString HintWidget::text() const
{
    return m_label->text();
}

QString HintWidget::counterText() const
{
    return m_counter->text();
}

bool HintWidget::controlsVisible() const
{
    // isHidden reports each control's own state, so controls that setHints has shown count even
    // while the frame itself is not on screen.
    return !m_prev->isHidden() && !m_next->isHidden() && !m_counter->isHidden();
}

void HintWidget::setHint(const QString &text)
{
    m_hints = QStringList{text};
    m_prev->hide();
    m_next->hide();
    m_counter->hide();
    m_label->setText(text);
    m_label->resize(m_label->sizeHint());
    resize(sizeHint());
}

void HintWidget::setHints(const QStringList &hints)
{
    if (hints.isEmpty()) {
        m_prev->hide();
        m_next->hide();
        m_counter->hide();
        m_hints.clear();
        m_label->clear();
        m_index = -1;
    } else if (hints.size() == 1) {
        setHint(hints.first());
        // setHint has already resized the frame.
        return;
    } else {
        m_hints = hints;
        // showSelected reads the list at this index, so both must be set before it runs.
        m_index = 0;
        showSelected();
        m_prev->show();
        m_next->show();
        m_counter->show();
    }
    resize(sizeHint());
}

void HintWidget::showSelected()
{
    // The index counts from zero, so index 0 of 3 hints shows "1 / 3".
    m_counter->setText(QString::number(m_index + 1) + QStringLiteral(" / ") + QString::number(m_hints.size()));
    m_label->setText(m_hints.at(m_index));
    m_label->resize(m_label->sizeHint());
}

void HintWidget::nextHint()
{
    if (m_hints.size() <= 1 || m_index == -1)
        return;
    m_index = (m_index + 1) % m_hints.size();
    showSelected();
}

void HintWidget::prevHint()
{
    if (m_hints.size() <= 1 || m_index == -1)
        return;
    // Adding the size before subtracting keeps the remainder from going negative: from index 0 of
    // 3 hints, (0 + 3 - 1) % 3 gives 2, the last hint.
    m_index = (m_index + m_hints.size() - 1) % m_hints.size();
    showSelected();
}
