#pragma once

#include <QAbstractItemModel>
#include <QModelIndex>
#include <QVector>

#include <vector>

// The selected cells of a table view laid out by visual position: one grid
// row per distinct visual row with a selected cell (ascending), one grid
// column per distinct visible visual column with a selected cell
// (ascending). A position without a selected cell gives an invalid index.
// It holds row and column numbers, not an index per cell: commands that
// use it write inside one batch, so no row moves while they run.
class SelectionGrid
{
public:
    SelectionGrid() = default;
    SelectionGrid(const QAbstractItemModel* model, QVector<int> rows, QVector<int> columns)
        : m_model(model)
        , m_rows(std::move(rows))
        , m_columns(std::move(columns))
        , m_selected(size_t(m_rows.size()) * size_t(m_columns.size()), false)
    {
    }

    int size() const { return m_rows.size(); }
    int columnCount() const { return m_columns.size(); }
    // Model row and column of a grid position.
    int row(int i) const { return m_rows.at(i); }
    int column(int j) const { return m_columns.at(j); }

    void mark(int i, int j) { m_selected[size_t(i) * size_t(m_columns.size()) + size_t(j)] = true; }
    bool isSelected(int i, int j) const { return m_selected[size_t(i) * size_t(m_columns.size()) + size_t(j)]; }
    QModelIndex cell(int i, int j) const
    {
        return isSelected(i, j) ? m_model->index(m_rows.at(i), m_columns.at(j)) : QModelIndex();
    }

private:
    const QAbstractItemModel* m_model = nullptr;
    QVector<int> m_rows;
    QVector<int> m_columns;
    std::vector<bool> m_selected;
};
