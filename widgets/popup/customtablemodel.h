#pragma once

#include <QAbstractTableModel>
#include <QMap>
#include <QString>
#include <QVariant>

#include <vector>

// A table of doubles kept column by column, with a title per column and an
// optional background colour per column. It sits behind the pop-up table
// editor's table view and its chart's model mappers. GUI thread only.
//
// setColumnCount, setRowCount and setHeaderData do not notify views: fill
// the model through them between beginFill and endFill, before any mapper
// is bound; views attached already start over at endFill. Once the model
// is shown, change rows through insertRows and removeRows and cells through
// setData.
class CustomTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CustomTableModel(QObject* parent = nullptr);
    ~CustomTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // A view that took the model before it was filled keeps the counts it
    // saw then until told to start over.
    void beginFill();
    void endFill();
    // A negative count counts as 0.
    void setColumnCount(int count);
    void setRowCount(int count);
    // Cells of the column are painted in the colour (a "#RRGGBB" text).
    void addMapping(const QString& colour, int column);
    // Invalid outside the table.
    QVariant value(int column, int row) const;

private:
    bool holdsCell(int column, int row) const;

    std::vector<QVariant> headers_;
    std::vector<std::vector<double>> columns_; // columns_[column][row]
    QMap<int, QString> colours_;
    int columnCountValue_ = 0;
    int rowCountValue_ = 0;
};
