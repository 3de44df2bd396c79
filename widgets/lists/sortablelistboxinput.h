#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class ListWidgetMulti;
class QListWidgetItem;
class UpDownInput;

// A list of named entries with optional check boxes, multi-selection, an
// optional floating up/down control that moves the selected entries, and
// display names shown in place of stored names.
//
// Every entry carries an id (user role): its position in the list given to
// setItems, or the entry count when an extra entry was added. Flag and order
// lists are indexed by id; ids stay within 0 ... count - 1. Entries of the
// two extra groups (A and B) are appended after the items and are not
// checkable; group A entries are never ticked by setCheckedFlags nor placed
// by setOrder. Readers and writers return and take stored names, never
// display names. GUI thread only.
class SortableListBoxInput : public QWidget
{
    Q_OBJECT

public:
    // The kind argument of value(), setValue() and valueChanged(). ORDER:
    // value() and setValue() dispatch on these numbers.
    enum ValueKind {
        Items = 0,
        ExtraItemsA = 1,
        ExtraItemsB = 2,
        CheckedFlags = 3,
        SelectedFlags = 4,
        Order = 5,
        CheckedNames = 6,
        SelectedNames = 7,
    };

    SortableListBoxInput(bool withUpDown, bool checkable, QWidget* parent = nullptr);

    void clear();
    void setDisplayNames(const QMap<QString, QString>& names);
    void applyDisplayNames();

    // An invalid value changes nothing; otherwise the elements' texts.
    void setItems(const QVariant& items);
    void setItems(const QStringList& items);
    void setExtraItemsA(const QVariant& items);
    void setExtraItemsA(const QStringList& items);
    void setExtraItemsB(const QVariant& items);
    void setExtraItemsB(const QStringList& items);

    // Lists by id; writes that equal the current state do nothing.
    void setCheckedFlags(const QVariantList& flags);
    void setSelectedFlags(const QVariantList& flags);
    // Target display rows by id. Entries without a usable target (negative,
    // taken already, beyond the list, group A) follow the placed ones in
    // their previous order. Only with the up/down control.
    void setOrder(const QVariantList& rows);
    void setCheckedNames(const QStringList& names);
    // True when any entry ended up selected.
    bool setSelectedNames(const QStringList& names);

    QStringList itemNames() const;
    QStringList extraNamesA() const;
    QStringList extraNamesB() const;
    QVariantList checkedFlags() const;
    QVariantList selectedFlags() const;
    QVariantList order() const;
    QStringList checkedNames() const;
    QStringList selectedNames() const;
    QVariantList allNames() const;
    QStringList namesInIdOrder(bool checkedOnly) const;

    // Any other kind reads as an invalid value and writes nothing.
    QVariant value(int kind) const;
    void setValue(const QVariant& value, int kind);

    QString currentText() const;
    int currentId() const;
    void restoreCurrent(int id);
    void selectRow(int row);
    int rowOfText(const QString& text) const;
    void addItem(const QString& text, bool rename, bool makeCurrent);
    void removeCurrentItem();
    void setCurrentText(const QString& text);
    int nameCount() const;
    void setSingleSelection();
    QList<QListWidgetItem*> itemsById() const;

    // For callers and tests that need the list or the control themselves.
    ListWidgetMulti* listWidget() const { return list_; }
    UpDownInput* upDownControl() const { return upDown_; }

signals:
    void itemsChanged(QVariant items);
    void currentTextChanged(QString text);
    void selectedChanged(QVariant checked);
    void checkedChanged(QVariant checked);
    void orderChanged(QVariant order);
    void valueChanged(int valueIndex);
    void itemDoubleClicked(int id);

public slots:
    void syncUpdownPosition();
    void clickedOnListOfFields(QListWidgetItem* item);
    void DblClickedOnListOfFields(QListWidgetItem* item);
    void moveUp(int value);
    void moveDown(int value);
    void currentRowChangedList(int index);
    void checkedChanged();
    void selectionChanged();
    void needSyncUpDown();

private:
    QListWidgetItem* makeEntry(const QString& text, int id, bool withCheckBox);
    static int idOf(const QListWidgetItem* item);
    QString storedName(const QListWidgetItem* item) const;
    bool inGroupA(const QListWidgetItem* item) const;
    // Removes the entries of one extra group and renumbers the others so
    // that ids stay dense and in their previous order.
    void removeGroup(QList<int>& group);
    void renumberIds();
    QStringList namesWhere(bool (*test)(const QListWidgetItem*)) const;
    QStringList groupNames(const QList<int>& group) const;
    // One value per id; fill where no entry has the id.
    QVariantList listById(const QVariant& fill, const std::function<QVariant(int row)>& valueAt) const;
    void moveEntry(int from, int to);
    void announceOrder();

    ListWidgetMulti* list_ = nullptr;
    UpDownInput* upDown_ = nullptr;
    QWidget* upDownColumn_ = nullptr;
    bool withUpDown_ = false;
    bool checkable_ = false;
    bool moving_ = false;
    QList<int> extraRowsA_;
    QList<int> extraRowsB_;
    int lastRow_ = -1;
    QMap<QString, QString> displayNames_;
    QMap<QString, QString> storedNames_;
};
