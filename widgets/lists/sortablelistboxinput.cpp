/*
 * Keeps named entries in a list widget whose row order may change while flags, orders and names
 * are still exchanged by id. The id travels with its entry as user data; itemsById and listById
 * use it to turn display order back into id order for the readers. extraRowsA_ and extraRowsB_
 * hold ids too, so a removal has to end in renumberIds. setValue and the setters it calls do not
 * emit valueChanged themselves, whereas checkedChanged and selectionChanged, the slots for user
 * actions in the list, do. Call setItems before the extra groups and before flags or order.
 */
#include "widgets/lists/sortablelistboxinput.h"

#include "widgets/inputs/updowninput.h"
#include "widgets/lists/listwidgetmulti.h"

#include <QHBoxLayout>
#include <QListWidgetItem>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Entries without a usable order target sort after every placed one.
constexpr int unplacedKeyBase = 1000;

QStringList texts(const QVariant& items)
{
    if (items.userType() == QMetaType::QStringList)
        return items.toStringList();
    QStringList result;
    for (const QVariant& element : items.toList())
        result.append(element.toString());
    return result;
}

bool isChecked(const QListWidgetItem* item)
{
    return item->data(Qt::CheckStateRole).isValid() && item->checkState() == Qt::Checked;
}

bool isSelected(const QListWidgetItem* item)
{
    return item->isSelected();
}

bool sameFlags(const QVariantList& a, const QVariantList& b)
{
    // Different lengths count as different, so a short list is still applied to the ids it covers.
    // Elements are compared as booleans, which makes 1 equal to true.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).toBool() != b.at(i).toBool())
            return false;
    }
    return true;
}

} // namespace

SortableListBoxInput::SortableListBoxInput(bool withUpDown, bool checkable, QWidget* parent)
    : QWidget(parent)
    , withUpDown_(withUpDown)
    , checkable_(checkable)
{
    list_ = new ListWidgetMulti(this);
    // checkedChanged is both a slot without arguments and a signal with one; the empty overload
    // list picks the slot.
    connect(list_, &ListWidgetMulti::checkedChangedMulti, this,
            QOverload<>::of(&SortableListBoxInput::checkedChanged));
    connect(list_, &QListWidget::itemClicked, this, &SortableListBoxInput::clickedOnListOfFields);
    connect(list_, &QListWidget::itemDoubleClicked, this, &SortableListBoxInput::DblClickedOnListOfFields);
    connect(list_, &ListWidgetMulti::selectionChangedMulti, this, &SortableListBoxInput::selectionChanged);
    list_->installEventFilter(this);
    list_->setSelectionMode(QAbstractItemView::MultiSelection);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(list_);

    if (withUpDown_) {
        upDownColumn_ = new QWidget(this);
        upDownColumn_->setFixedWidth(20);
        // The control floats inside its column beside the current entry.
        upDown_ = new UpDownInput(upDownColumn_);
        upDown_->installEventFilter(this);
        auto* column = new QVBoxLayout();
        column->addWidget(upDownColumn_, 1);
        layout->addLayout(column);
        connect(upDown_, &UpDownInput::clickedUp, this, &SortableListBoxInput::moveUp);
        connect(upDown_, &UpDownInput::clickedDown, this, &SortableListBoxInput::moveDown);
        connect(upDown_, &UpDownInput::needSync, this, &SortableListBoxInput::needSyncUpDown);
        connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &SortableListBoxInput::syncUpdownPosition);
    }
}

QListWidgetItem* SortableListBoxInput::makeEntry(const QString& text, int id, bool withCheckBox)
{
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, id);
    // Setting a state gives the entry its check box. Without it the check state role stays empty,
    // which other methods test to leave the entry alone.
    if (withCheckBox)
        item->setCheckState(Qt::Unchecked);
    return item;
}

int SortableListBoxInput::idOf(const QListWidgetItem* item)
{
    return item->data(Qt::UserRole).toInt();
}

// With "a" shown as "Alpha", an entry reading "Alpha" yields "a", and one reading "b", which has
// no display name, yields "b". If two stored names share a display name, the one inserted last is
// returned.
QString SortableListBoxInput::storedName(const QListWidgetItem* item) const
{
    const QString text = item->text();
    return storedNames_.value(text, text);
}

bool SortableListBoxInput::inGroupA(const QListWidgetItem* item) const
{
    return extraRowsA_.contains(idOf(item));
}

void SortableListBoxInput::clear()
{
    list_->clear();
    lastRow_ = -1;
}

void SortableListBoxInput::setDisplayNames(const QMap<QString, QString>& names)
{
    displayNames_ = names;
    // Pairs from earlier calls stay in storedNames_. If "a" was shown as "Alpha" and is now to be
    // "First", the entry reading "Alpha" must still resolve to "a" before applyDisplayNames can
    // relabel it.
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        storedNames_.insert(it.value(), it.key());
    applyDisplayNames();
}

void SortableListBoxInput::applyDisplayNames()
{
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const auto it = displayNames_.constFind(storedName(item));
        if (it != displayNames_.constEnd())
            item->setText(it.value());
    }
}

void SortableListBoxInput::setItems(const QVariant& items)
{
    if (!items.isValid())
        return;
    // Read before the list is emptied. The new entry with the same id becomes current and
    // selected, even if its name differs; with no current entry the id is -1, which matches none.
    const int current = currentId();
    list_->clear();
    // The extra entries went with the list, and their old ids would otherwise mark new items as
    // group members.
    extraRowsA_.clear();
    extraRowsB_.clear();
    const QStringList names = texts(items);
    for (int i = 0; i < names.size(); ++i)
        list_->addItem(makeEntry(names.at(i), i, checkable_));
    applyDisplayNames();
    lastRow_ = -1;
    restoreCurrent(current);
}

void SortableListBoxInput::setItems(const QStringList& items)
{
    setItems(QVariant(items));
}

// Makes ids dense again in their old order: once entry 2 of 0 to 4 is gone, 0, 1, 3, 4 become 0,
// 1, 2, 3, and a group holding 3 and 4 then holds 2 and 3. The map records each old id before it
// is overwritten, so the groups can be translated afterwards.
void SortableListBoxInput::renumberIds()
{
    QList<QListWidgetItem*> entries = itemsById();
    QMap<int, int> newIds;
    for (int i = 0; i < entries.size(); ++i) {
        newIds.insert(idOf(entries.at(i)), i);
        entries.at(i)->setData(Qt::UserRole, i);
    }
    for (QList<int>* group : {&extraRowsA_, &extraRowsB_}) {
        for (int& id : *group)
            id = newIds.value(id, id);
    }
}

void SortableListBoxInput::removeGroup(QList<int>& group)
{
    // By id rather than by the rows recorded when the group was added: moves
    // and removals since then would make those rows name other entries.
    for (int row = list_->count() - 1; row >= 0; --row) {
        // Going from the last row up keeps the remaining row numbers valid. takeItem passes
        // ownership to the caller, hence the delete.
        if (group.contains(idOf(list_->item(row))))
            delete list_->takeItem(row);
    }
    // Emptied before renumbering, as renumberIds leaves ids it cannot map unchanged and they would
    // then name other entries.
    group.clear();
    renumberIds();
}

void SortableListBoxInput::setExtraItemsA(const QVariant& items)
{
    if (!items.isValid())
        return;
    // Replaces the group rather than adding to it, so a valid empty list just removes it. Ids of
    // group B move down: with items 0 and 1, A 2 and B 3, one new A entry gets 3 while B becomes
    // 2.
    removeGroup(extraRowsA_);
    const int base = list_->count();
    const QStringList names = texts(items);
    for (int i = 0; i < names.size(); ++i) {
        list_->addItem(makeEntry(names.at(i), base + i, false));
        extraRowsA_.append(base + i);
    }
    applyDisplayNames();
    lastRow_ = -1;
}

void SortableListBoxInput::setExtraItemsA(const QStringList& items)
{
    setExtraItemsA(QVariant(items));
}

void SortableListBoxInput::setExtraItemsB(const QVariant& items)
{
    if (!items.isValid())
        return;
    removeGroup(extraRowsB_);
    // Taken after the removal has made ids dense, so the count is the next free id: three
    // remaining entries hold 0 to 2 and the new ones start at 3.
    const int base = list_->count();
    const QStringList names = texts(items);
    for (int i = 0; i < names.size(); ++i) {
        list_->addItem(makeEntry(names.at(i), base + i, false));
        extraRowsB_.append(base + i);
    }
    lastRow_ = -1;
}

void SortableListBoxInput::setExtraItemsB(const QStringList& items)
{
    setExtraItemsB(QVariant(items));
}

void SortableListBoxInput::setCheckedFlags(const QVariantList& flags)
{
    if (!checkable_ || sameFlags(flags, checkedFlags()))
        return;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const int id = idOf(item);
        if (id < flags.size() && !inGroupA(item) && item->data(Qt::CheckStateRole).isValid())
            item->setCheckState(flags.at(id).toBool() ? Qt::Checked : Qt::Unchecked);
    }
}

void SortableListBoxInput::setSelectedFlags(const QVariantList& flags)
{
    if (sameFlags(flags, selectedFlags()))
        return;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const int id = idOf(item);
        if (id < flags.size())
            item->setSelected(flags.at(id).toBool());
    }
}

// Takes out the entries, sorts them by target and puts them back. With ids 0, 1, 2 shown in that
// order, targets 1, 1, 0 give the order 2, 0, 1: entry 0 claims target 1 first, so entry 1 counts
// as unplaced and goes last. Targets are only compared, so 0, 5, 9 gives the same rows as 0, 1, 2.
void SortableListBoxInput::setOrder(const QVariantList& rows)
{
    if (!withUpDown_ || rows.isEmpty() || rows == order())
        return;
    struct Taken {
        QListWidgetItem* item;
        bool selected;
        bool placed;
        int key;
    };
    QList<Taken> taken;
    QList<int> usedKeys;
    int unplaced = 0;
    while (list_->count() > 0) {
        // Selection belongs to the list and not the entry, so it is read before takeItem and set
        // again after the entries are back. Until addItem the taken entries have no owner, so an
        // early return here would leak them.
        const bool selected = list_->item(0)->isSelected();
        QListWidgetItem* item = list_->takeItem(0);
        const int id = idOf(item);
        bool ok = false;
        const int target = id >= 0 && id < rows.size() ? rows.at(id).toInt(&ok) : -1;
        if (ok && !inGroupA(item) && target >= 0 && !usedKeys.contains(target)) {
            usedKeys.append(target);
            taken.append({item, selected, true, target});
        } else {
            // A flag rather than the key alone keeps them after targets
            // however large those are.
            taken.append({item, selected, false, unplacedKeyBase + unplaced++});
        }
    }
    std::stable_sort(taken.begin(), taken.end(), [](const Taken& a, const Taken& b) {
        if (a.placed != b.placed)
            return a.placed;
        return a.key < b.key;
    });
    for (const Taken& entry : taken)
        list_->addItem(entry.item);
    for (const Taken& entry : taken)
        entry.item->setSelected(entry.selected);
}

void SortableListBoxInput::setCheckedNames(const QStringList& names)
{
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (item->data(Qt::CheckStateRole).isValid())
            item->setCheckState(names.contains(storedName(item)) ? Qt::Checked : Qt::Unchecked);
    }
}

bool SortableListBoxInput::setSelectedNames(const QStringList& names)
{
    bool any = false;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const bool selected = names.contains(storedName(item));
        item->setSelected(selected);
        any = any || selected;
    }
    return any;
}

// Moves change the rows but not the ids, so entries shown as 2, 0, 1 come back as 0, 1, 2. The
// list keeps ownership, and a pointer holds only until its entry is removed.
QList<QListWidgetItem*> SortableListBoxInput::itemsById() const
{
    QList<QListWidgetItem*> entries;
    for (int row = 0; row < list_->count(); ++row)
        entries.append(list_->item(row));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QListWidgetItem* a, const QListWidgetItem* b) { return idOf(a) < idOf(b); });
    return entries;
}

QStringList SortableListBoxInput::groupNames(const QList<int>& group) const
{
    QStringList names;
    for (const QListWidgetItem* item : itemsById()) {
        if (group.contains(idOf(item)))
            names.append(storedName(item));
    }
    return names;
}

QStringList SortableListBoxInput::itemNames() const
{
    QStringList names;
    for (const QListWidgetItem* item : itemsById()) {
        const int id = idOf(item);
        if (!extraRowsA_.contains(id) && !extraRowsB_.contains(id))
            names.append(storedName(item));
    }
    return names;
}

QStringList SortableListBoxInput::extraNamesA() const
{
    return groupNames(extraRowsA_);
}

QStringList SortableListBoxInput::extraNamesB() const
{
    return groupNames(extraRowsB_);
}

QVariantList SortableListBoxInput::listById(const QVariant& fill,
                                            const std::function<QVariant(int row)>& valueAt) const
{
    QVariantList values;
    for (int i = 0; i < list_->count(); ++i)
        values.append(fill);
    for (int row = 0; row < list_->count(); ++row) {
        const int id = idOf(list_->item(row));
        if (id >= 0 && id < values.size())
            values[id] = valueAt(row);
    }
    return values;
}

QVariantList SortableListBoxInput::checkedFlags() const
{
    return listById(false, [this](int row) { return isChecked(list_->item(row)); });
}

QVariantList SortableListBoxInput::selectedFlags() const
{
    return listById(false, [this](int row) { return list_->item(row)->isSelected(); });
}

QVariantList SortableListBoxInput::order() const
{
    // With ids 2, 0, 1 shown from the top, the result is 1, 2, 0: id 0 is in row 1, id 1 in row 2,
    // id 2 in row 0. setOrder takes the same form, so a saved result restores the layout.
    return listById(-1, [](int row) { return row; });
}

QStringList SortableListBoxInput::namesWhere(bool (*test)(const QListWidgetItem*)) const
{
    QStringList names;
    for (const QListWidgetItem* item : itemsById()) {
        if (test(item))
            names.append(storedName(item));
    }
    return names;
}

QStringList SortableListBoxInput::checkedNames() const
{
    return namesWhere(isChecked);
}

QStringList SortableListBoxInput::selectedNames() const
{
    return namesWhere(isSelected);
}

QVariantList SortableListBoxInput::allNames() const
{
    QVariantList names;
    for (const QListWidgetItem* item : itemsById())
        names.append(storedName(item));
    return names;
}

QStringList SortableListBoxInput::namesInIdOrder(bool checkedOnly) const
{
    if (checkedOnly)
        return checkedNames();
    return namesWhere([](const QListWidgetItem*) { return true; });
}

QVariant SortableListBoxInput::value(int kind) const
{
    switch (kind) {
    case Items:
        return itemNames();
    case ExtraItemsA:
        return extraNamesA();
    case ExtraItemsB:
        return extraNamesB();
    case CheckedFlags:
        return checkedFlags();
    case SelectedFlags:
        return selectedFlags();
    case Order:
        return order();
    case CheckedNames:
        return checkedNames();
    case SelectedNames:
        return selectedNames();
    default:
        return QVariant();
    }
}

void SortableListBoxInput::setValue(const QVariant& value, int kind)
{
    switch (kind) {
    case Items:
        setItems(value);
        break;
    case ExtraItemsA:
        setExtraItemsA(value);
        break;
    case ExtraItemsB:
        setExtraItemsB(value);
        break;
    case CheckedFlags:
        setCheckedFlags(value.toList());
        break;
    case SelectedFlags:
        setSelectedFlags(value.toList());
        break;
    case Order:
        setOrder(value.toList());
        break;
    case CheckedNames:
        // An invalid value turns into an empty list, which unticks all check boxes; for the flag
        // and order kinds an empty list changes nothing.
        setCheckedNames(value.toStringList());
        break;
    case SelectedNames:
        setSelectedNames(value.toStringList());
        break;
    default:
        break;
    }
}

QString SortableListBoxInput::currentText() const
{
    const QListWidgetItem* item = list_->currentItem();
    return item ? storedName(item) : QString();
}

int SortableListBoxInput::currentId() const
{
    const QListWidgetItem* item = list_->currentItem();
    return item ? idOf(item) : -1;
}

void SortableListBoxInput::restoreCurrent(int id)
{
    list_->clearSelection();
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (idOf(item) == id) {
            // NoUpdate moves the current entry without touching the selection, which is then set
            // explicitly. An id that no entry has leaves the list with nothing selected.
            list_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            list_->scrollToItem(item);
            item->setSelected(true);
            return;
        }
    }
}

void SortableListBoxInput::selectRow(int row)
{
    list_->clearSelection();
    // A row outside the list only clears the selection; the current entry stays and is reported by
    // selectionChanged.
    if (row >= 0 && row < list_->count())
        list_->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    selectionChanged();
}

// Compares with the shown text, so an entry with a display name is not found by its stored one.
// The first match wins.
int SortableListBoxInput::rowOfText(const QString& text) const
{
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->text() == text)
            return row;
    }
    return -1;
}

void SortableListBoxInput::addItem(const QString& text, bool rename, bool makeCurrent)
{
    if (rename) {
        if (QListWidgetItem* item = list_->currentItem())
            item->setText(text);
    } else {
        QListWidgetItem* item = makeEntry(text, list_->count(), checkable_);
        list_->addItem(item);
        if (makeCurrent)
            list_->setCurrentItem(item);
    }
    emit itemsChanged(itemNames());
    emit valueChanged(Items);
}

void SortableListBoxInput::removeCurrentItem()
{
    QListWidgetItem* item = list_->currentItem();
    if (!item)
        return;
    const int id = idOf(item);
    delete list_->takeItem(list_->row(item));
    // The removed id has to leave the groups before renumbering. With A holding 2 and B holding 3,
    // removing entry 2 turns B's 3 into 2, and a leftover 2 in A would claim that entry as well.
    extraRowsA_.removeAll(id);
    extraRowsB_.removeAll(id);
    renumberIds();
}

void SortableListBoxInput::setCurrentText(const QString& text)
{
    if (QListWidgetItem* item = list_->currentItem())
        item->setText(text);
}

int SortableListBoxInput::nameCount() const
{
    return list_->count();
}

void SortableListBoxInput::setSingleSelection()
{
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
}

void SortableListBoxInput::checkedChanged()
{
    emit checkedChanged(checkedFlags());
    // The same change shows in two kinds, by id and by name, so both are announced.
    emit valueChanged(CheckedFlags);
    emit valueChanged(CheckedNames);
}

void SortableListBoxInput::selectionChanged()
{
    emit currentTextChanged(currentText());
    emit selectedChanged(selectedFlags());
    emit valueChanged(SelectedFlags);
    emit valueChanged(SelectedNames);
}

void SortableListBoxInput::DblClickedOnListOfFields(QListWidgetItem* item)
{
    if (item)
        emit itemDoubleClicked(idOf(item));
}

void SortableListBoxInput::currentRowChangedList(int index)
{
    lastRow_ = index;
}

void SortableListBoxInput::needSyncUpDown()
{
}
