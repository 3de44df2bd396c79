/*
 * Edits one value as a table and as a chart that share a model. setValue fills the model, then
 * bindSeries ties each column after the first to a line series through a mapper, so a cell edit
 * moves a point and a dragged point changes a cell. getValue reads the model back in the same
 * [titles, rows] shape. bindSeries adds series and removes none, so a second setValue would draw
 * the columns twice.
 */
#include "widgets/popup/tablepopupeditordialog.h"

#include "widgets/popup/complexchartview.h"
#include "widgets/popup/customtablemodel.h"
#include "widgets/popup/popuptablechart.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QVXYModelMapper>

using namespace QtCharts;

TablePopupEditorDialog::TablePopupEditorDialog(QWidget* parent)
    : QDialog(parent)
    , model_(new CustomTableModel(this))
    , tableView_(new QTableView(this))
    , chart_(new PopupTableChart)
    , chartView_(nullptr)
{
    tableView_->setMinimumSize(300, 200);
    tableView_->setModel(model_);
    tableView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tableView_->setAlternatingRowColors(true);
    tableView_->verticalHeader()->setDefaultSectionSize(22);
    tableView_->verticalHeader()->hide();

    chart_->setAnimationOptions(QChart::AllAnimations);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    // The view owns the chart from here on.
    chartView_ = new ComplexChartView(chart_, this);
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumSize(640, 480);

    auto* ok = new QPushButton(tr("Ok"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    ok->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cancel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* panes = new QHBoxLayout;
    panes->addWidget(tableView_);
    panes->addWidget(chartView_);
    layout->addLayout(panes);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The menu is made of the table's own actions, in the order they are added. Both shortcuts
    // keep the default window context, so they are not tied to the table having the focus.
    tableView_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* insert = new QAction(tr("Insert row"), tableView_);
    insert->setShortcut(QKeySequence(Qt::Key_Insert));
    connect(insert, &QAction::triggered, this, &TablePopupEditorDialog::insertRow);
    tableView_->addAction(insert);
    auto* remove = new QAction(tr("Delete row"), tableView_);
    remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(remove, &QAction::triggered, this, &TablePopupEditorDialog::deleteRow);
    tableView_->addAction(remove);
    // The selection model comes with setModel above, and another setModel would replace it, so
    // this connection has to follow that call.
    connect(tableView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TablePopupEditorDialog::currentRowChanged);
}

TablePopupEditorDialog::~TablePopupEditorDialog() = default;

void TablePopupEditorDialog::setValue(const QVariant& value)
{
    const QVariantList parts = value.toList();
    if (parts.size() == 2) {
        // The table view took the model when the dialog was built.
        model_->beginFill();
        const QVariantList titles = parts.at(0).toList();
        const QVariantList rows = parts.at(1).toList();
        model_->setColumnCount(titles.size());
        for (int c = 0; c < titles.size(); ++c)
            model_->setHeaderData(c, Qt::Horizontal, titles.at(c), Qt::EditRole);
        model_->setRowCount(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            const QVariantList cells = rows.at(r).toList();
            // A short row leaves the model's 0 in the cells it does not reach.
            const int reached = std::min(cells.size(), titles.size());
            // With three titles, the cells [5, 7] fill columns 0 and 1, and [5, 7, 9, 11] fill
            // columns 0 to 2.
            for (int c = 0; c < reached; ++c)
                model_->setData(model_->index(r, c), cells.at(c), Qt::EditRole);
        }
        model_->endFill();
    }
    bindSeries();
}

void TablePopupEditorDialog::bindSeries()
{
    // A single column has nothing to be drawn against, so the chart then gets neither series nor
    // axes.
    const int columns = model_->columnCount();
    if (columns <= 1)
        return;
    for (int c = 1; c < columns; ++c) {
        auto* series = new QLineSeries;
        series->setName(model_->headerData(c, Qt::Horizontal).toString());
        // A mapper serves one pair of columns, hence one per series. The dialog owns the mapper,
        // while addSeries below hands the series to the chart.
        auto* mapper = new QVXYModelMapper(this);
        mapper->setXColumn(0);
        mapper->setYColumn(c);
        mapper->setSeries(series);
        mapper->setModel(model_);
        chart_->addSeries(series);
        // The theme picks the series' colour once it is on the chart; its
        // column's cells are painted in the same colour.
        const QRgb rgb = series->pen().color().rgb() & 0xFFFFFFu;
        // The mask has dropped the alpha byte: 0xFF209FDF becomes 0x209FDF and the name "#209FDF".
        // The zero fill keeps six digits for a colour such as 0x0000FF.
        model_->addMapping(QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper(), c);
        connect(series, &QXYSeries::pressed, chart_, &PopupTableChart::ClickPoint);
    }
    // Default axes take their ranges from the series present at this moment, so they are made
    // after the loop has added them.
    chart_->createDefaultAxes();
}

QVariant TablePopupEditorDialog::getValue() const
{
    QVariantList titles;
    const int columns = model_->columnCount();
    for (int c = 0; c < columns; ++c)
        titles << model_->headerData(c, Qt::Horizontal, Qt::DisplayRole);
    QVariantList rows;
    for (int r = 0; r < model_->rowCount(); ++r) {
        QVariantList cells;
        for (int c = 0; c < columns; ++c)
            cells << model_->data(model_->index(r, c), Qt::DisplayRole);
        // The explicit QVariant keeps the row nested as one entry; streaming the bare list would
        // append its cells one after another.
        rows << QVariant(cells);
    }
    return QVariantList{titles, rows};
}

void TablePopupEditorDialog::setDelegate(QAbstractItemDelegate* delegate)
{
    // A view without any delegate cannot paint; null keeps the default one.
    if (delegate)
        tableView_->setItemDelegate(delegate);
}

// The new row goes below the current one: with row 2 current it becomes row 3. Without a current
// row it becomes row 0, which is how an empty table gets its first row. The axes do not follow the
// points by themselves, hence the rebuild.
void TablePopupEditorDialog::insertRow()
{
    const QModelIndex current = tableView_->currentIndex();
    model_->insertRows(current.isValid() ? current.row() + 1 : 0, 1);
    chart_->createDefaultAxes();
}

void TablePopupEditorDialog::deleteRow()
{
    const QModelIndex current = tableView_->currentIndex();
    if (current.isValid())
        model_->removeRows(current.row(), 1);
    chart_->createDefaultAxes();
}

void TablePopupEditorDialog::currentRowChanged(const QModelIndex&, const QModelIndex&)
{
}
