#pragma once

#include "config/model/devicetablerole.h"
#include "config/tree/notification.h"

#include <QAbstractItemModel>
#include <QList>

// Validation findings as a two-level list: one top-level row per node (or per
// message, for findings without node) and level, the findings below it.
// The owner fills notifications() and asks for a rebuild through RebuildRole.
class NotificationsListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // The roles this model obeys.
    enum Role {
        HighlightRole = DeviceTableRole::highlight, // emit highlight() for an item
        RebuildRole = DeviceTableRole::rebuild,     // regroup notifications()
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
    // The group row of an item index, -1 for a group index. A group's index
    // carries 0 as its id, an item's the row of its group plus one.
    static int groupOf(const QModelIndex& index);

    QList<Group> m_groups;
    QList<Notification> m_notifications;
    bool m_hasErrors = false;
};
