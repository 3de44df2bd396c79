/*
 * Stores numbers column by column and serves them to Qt views, with headers and colours kept
 * beside them. Views read through data(), which checks the real size of the stored column, and
 * edits come back through setData(). Every column must hold rowCountValue_ cells, so each method
 * that changes the row count resizes all columns along with it. Row insertion and removal notify
 * views themselves, while the plain count setters rely on the fill bracket.
 */
#include "widgets/popup/customtablemodel.h"

#include <QColor>
#include <QDebug>

#include <algorithm>

CustomTableModel::CustomTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

CustomTableModel::~CustomTableModel() = default;

int CustomTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so any valid parent reports 0.
    return parent.isValid() ? 0 : rowCountValue_;
}

int CustomTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

bool CustomTableModel::holdsCell(int column, int row) const
{
    return column >= 0 && column < static_cast<int>(columns_.size()) && row >= 0
           && row < static_cast<int>(columns_[static_cast<size_t>(column)].size());
}

QVariant CustomTableModel::data(const QModelIndex& index, int role) const
{
    // A view that has not caught up with a silent resize may still ask for
    // cells that are gone.
    if (!index.isValid() || index.model() != this || !holdsCell(index.column(), index.row()))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return columns_[static_cast<size_t>(index.column())][static_cast<size_t>(index.row())];
    case Qt::BackgroundRole: {
        const auto colour = colours_.constFind(index.column());
        // Columns without a mapping are painted white.
        return colour == colours_.constEnd() ? QColor(Qt::white) : QColor(*colour);
    }
    default:
        return QVariant();
    }
}

bool CustomTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.model() != this || role != Qt::EditRole
        || !holdsCell(index.column(), index.row()))
        return false;
    columns_[static_cast<size_t>(index.column())][static_cast<size_t>(index.row())] = value.toDouble(); // not a number: 0
    emit dataChanged(index, index);
    return true;
}

QVariant CustomTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row titles are just the row number counted from 1; only column titles are stored.
    if (orientation == Qt::Vertical)
        return QStringLiteral("%1").arg(section + 1);
    if (section >= 0 && section < static_cast<int>(headers_.size()))
        return headers_[static_cast<size_t>(section)];
    return QVariant();
}

bool CustomTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(headers_.size()))
        return false;
    headers_[static_cast<size_t>(section)] = value;
    return true;
}

bool CustomTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // A row equal to the current count is allowed and appends. Without columns there is nothing to
    // hold the cells, so the call is refused.
    if (columns_.empty() || count < 1 || row < 0 || row > rowCountValue_)
        return false;
    // Qt takes the first and last new row, both inclusive: 2 rows at row 3 are announced as 3 to
    // 4. The data may change only between the begin and end calls.
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (auto& column : columns_)
        column.insert(column.begin() + row, static_cast<size_t>(count), 0.0);
    rowCountValue_ += count;
    endInsertRows();
    return true;
}

bool CustomTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // Written so that a huge count cannot overflow the sum.
    if (columns_.empty() || count < 1 || row < 0 || count > rowCountValue_ - row)
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (auto& column : columns_)
        column.erase(column.begin() + row, column.begin() + row + count);
    // Lowered before endRemoveRows, because views may ask for the row count as soon as that call
    // notifies them.
    rowCountValue_ -= count;
    endRemoveRows();
    return true;
}

Qt::ItemFlags CustomTableModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

void CustomTableModel::beginFill()
{
    beginResetModel();
}

void CustomTableModel::endFill()
{
    endResetModel();
}

void CustomTableModel::setColumnCount(int count)
{
    count = std::max(count, 0);
    if (count != static_cast<int>(columns_.size())) {
        columns_.resize(static_cast<size_t>(count));
        headers_.resize(static_cast<size_t>(count));
        // Only added columns are filled; kept ones retain their cells. Going from 2 to 4 columns
        // with 3 rows gives columns 2 and 3 three zeros each.
        for (int c = columnCountValue_; c < count; ++c)
            columns_[static_cast<size_t>(c)].assign(static_cast<size_t>(rowCountValue_), 0.0);
    }
    columnCountValue_ = count;
}

void CustomTableModel::setRowCount(int count)
{
    qDebug().noquote() << QStringLiteral("SetRowCount: %1").arg(count);
    count = std::max(count, 0);
    if (count == rowCountValue_)
        return;
    // Growing appends zeros and shrinking drops the last rows. With no columns yet, only the count
    // is remembered, and setColumnCount uses it later, so either setter may come first.
    for (auto& column : columns_)
        column.resize(static_cast<size_t>(count), 0.0);
    rowCountValue_ = count;
}

void CustomTableModel::addMapping(const QString& colour, int column)
{
    // A second colour for the same column replaces the first. Views are not notified.
    colours_.insert(column, colour);
}

QVariant CustomTableModel::value(int column, int row) const
{
    if (column < 0 || column >= columnCountValue_ || row < 0 || row >= rowCountValue_
        || !holdsCell(column, row))
        return QVariant();
    return columns_[static_cast<size_t>(column)][static_cast<size_t>(row)];
}
