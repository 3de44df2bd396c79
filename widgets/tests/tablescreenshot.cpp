// Shows a table view with its tool bar on a small table, as the package
// client does (Russian catalogue installed), and saves a screenshot of the
// window to the file named on the command line. Run under a real or virtual
// X server: xvfb-run -a widgets_table_screenshot out.png
#include "config/description/tabledescription.h"
#include "config/model/devicetablemodel.h"
#include "config/model/devicetablerole.h"
#include "config/tests/yamltext.h"
#include "widgets/table/devicetableview.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QTranslator>
#include <QVBoxLayout>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
        return 2;
    }
    QTranslator catalogue;
    if (catalogue.load(QStringLiteral(":/SCADA/Sorvane.qm")))
        QApplication::installTranslator(&catalogue);

    TableDescription description;
    description.read(parseYaml(R"(t:
  - id: name
    title: Name
  - id: value
    title: Value
    type: double
  - id: note
    title: Note
  - id: on
    title: On
    type: checkbox
)"),
                     QStringLiteral("t"), {}, {}, 0, QString());
    DeviceTableModel model;
    model.setTableDescription(&description);
    for (int i = 0; i < 6; ++i) {
        model.insertRows(i, 1);
        model.setData(model.index(i, 0), QStringLiteral("N%1").arg(i + 1), DeviceTableRole::copyText);
        model.setData(model.index(i, 1), i * 0.25 + 1, DeviceTableRole::copyText);
        model.setData(model.index(i, 2), QStringLiteral("note %1").arg(i), DeviceTableRole::copyText);
        model.setData(model.index(i, 3), i % 2 ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new DeviceTableView(&window);
    layout->addWidget(view->tableToolBar());
    layout->addWidget(view);
    view->setModel(&model);
    view->resizeColumnsToContentsExt();
    view->setCurrentIndex(model.index(2, 1));
    view->selectionModel()->select(QItemSelection(model.index(1, 0), model.index(3, 1)),
                                   QItemSelectionModel::ClearAndSelect);
    view->updateActions();
    window.resize(420, 260);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.repaint();
    QCoreApplication::processEvents();
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
