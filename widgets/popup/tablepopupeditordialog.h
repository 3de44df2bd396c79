#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QVariant>

class CustomTableModel;
class ComplexChartView;
class PopupTableChart;
class QAbstractItemDelegate;
class QTableView;

// The modal dialog of the pop-up table editor: the table on the left, a
// line chart of every further column against column 0 on the right. Rows
// are inserted and deleted from the table's context menu, cells edited in
// place and chart points dragged. Give it its value once, before it is
// shown. GUI thread only.
//
// The value is a list [titles, rows]: titles a list with one title per
// column, rows a list of rows, each a list of cells in column order. Cells
// come out as doubles; titles come out as they went in.
class TablePopupEditorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TablePopupEditorDialog(QWidget* parent = nullptr);
    ~TablePopupEditorDialog() override;

    // A value that is not a list of two leaves the table empty. Cells a
    // short row does not reach are 0; cells beyond the titles are dropped.
    void setValue(const QVariant& value);
    QVariant getValue() const;
    // Not owned.
    void setDelegate(QAbstractItemDelegate* delegate);

    QTableView* tableView() const { return tableView_; }
    PopupTableChart* chart() const { return chart_; }
    ComplexChartView* chartView() const { return chartView_; }
    CustomTableModel* model() const { return model_; }

public slots:
    void insertRow();
    void deleteRow();
    void currentRowChanged(const QModelIndex& current, const QModelIndex& previous);

private:
    void bindSeries();

    CustomTableModel* model_;
    QTableView* tableView_;
    PopupTableChart* chart_;
    ComplexChartView* chartView_;
};
