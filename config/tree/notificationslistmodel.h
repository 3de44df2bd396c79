#pragma once

#include "config/tree/notification.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>

// Validation findings as a two-level list: one top-level row per node (or per
// message, for findings without node) and level, the findings below it.
// The owner fills notifications() and asks for a rebuild through RebuildRole.
class NotificationsListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // The values of the table models' role enumeration that this model obeys.
    enum Role {
        HighlightRole = Qt::UserRole + 23, // 279: emit highlight() for an item
        RebuildRole = Qt::UserRole + 24,   // 280: regroup notifications()
    };

    struct Group
    {
        QString text;
        int level = 0;
        QList<Notification> items; // each item's text is its display text
    };

    explicit NotificationsListModel(QObject* parent = nullptr);

    bool hasErrors() const { return m_hasErrors; }
    QList<Notification>& notifications() { return m_notifications; }
    const QList<Notification>& notifications() const { return m_notifications; }
    const QList<Group>& groups() const { return m_groups; }

    // The text findings are grouped under: the node, else the message without
    // its placeholders.
    static QString groupKey(const Notification& n);
    static QString displayText(const Notification& n);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void highlight(QString node, QString subobject, QString param);
    void Clear();

public slots:
    void clear();

private:
    void rebuild();
    // The group row of an item index, -1 for a group index.
    int groupOf(const QModelIndex& index) const;

    QList<Group> m_groups;
    QList<Notification> m_notifications;
    bool m_hasErrors = false;
    // Item address -> group row; the addresses stay valid until the next reset.
    QHash<const void*, int> m_itemGroup;
};
