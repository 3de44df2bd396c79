/*
 * Carries one validation finding as a plain value: message, node path, subobject, parameter and
 * level. The setters return the object itself so that calls can be chained. On a temporary, the
 * result has to be copied within the same expression, as appending it to a list does.
 */
#pragma once

#include <QString>

// One validation finding. Producers build it in one expression:
//   Notification(tr("...")).setNode(path).setParam(key)
class Notification
{
public:
    // Levels: 0 information, 1 question, 2 warning, 3 important (an error).
    enum Level { Information = 0, Question = 1, Warning = 2, Important = 3 };

    explicit Notification(const QString& text = QString()) : m_text(text) {}

    Notification& setText(const QString& text) { m_text = text; return *this; }
    Notification& setNode(const QString& node) { m_node = node; return *this; }
    Notification& setSubobject(const QString& subobject) { m_subobject = subobject; return *this; }
    Notification& setParam(const QString& param) { m_param = param; return *this; }
    // Takes a plain int and checks no range, so a reader must cope with values outside Level.
    Notification& setLevel(int level) { m_level = level; return *this; }

    const QString& text() const { return m_text; }
    const QString& node() const { return m_node; }
    const QString& subobject() const { return m_subobject; }
    const QString& param() const { return m_param; }
    int level() const { return m_level; }

    // Findings are equal only when all five fields match, level included.
    bool operator==(const Notification& o) const
    {
        return m_text == o.m_text && m_node == o.m_node && m_subobject == o.m_subobject
            && m_param == o.m_param && m_level == o.m_level;
    }
    bool operator!=(const Notification& o) const { return !(*this == o); }

private:
    QString m_text;
    QString m_node;
    QString m_subobject;
    QString m_param;
    // A finding counts as an error unless its producer lowers the level.
    int m_level = Important;
};
