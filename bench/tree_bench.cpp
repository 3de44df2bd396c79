// Opening and validating a station of a few thousand nodes: controllers,
// interfaces and devices with tag tables and parameters, described by the
// tree editing tests' descriptions.
#include "config/tests/treeedit_provider.h"
#include "config/tree/commontreemodel.h"
#include "config/tree/configurationitem.h"
#include "config/tree/notification.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Multiplied out: 100 interfaces, 3000 devices and 30000 tag rows, so a change to one count scales
// everything below it.
constexpr int controllers = 10;
constexpr int interfacesPerController = 10;
constexpr int devicesPerInterface = 30;
constexpr int tagsPerDevice = 10;

// Cells are appended by position, so their order in each row has to follow the order of the names
// in "cols".
DataTree tags(int device)
{
    DataTree table;
    table[QStringLiteral("cols")].setStringList({"_use", "name", "address", "comment"});
    DataTree& rows = table[QStringLiteral("rows")];
    rows.setKind(DataTree::List);
    for (int t = 0; t < tagsPerDevice; ++t) {
        DataTree row;
        // False for tags 0 and 7, true for the other eight.
        row.append(DataTree(t % 7 != 0));
        row.append(DataTree(QStringLiteral("tag%1").arg(t)));
        // Leaves 100 addresses to each device: device 3, tag 5 gets 305. With ten tags per device
        // no address occurs twice in the station.
        row.append(DataTree(device * 100 + t));
        row.append(DataTree(QStringLiteral("tag %1 of device %2").arg(t).arg(device)));
        rows.append(row);
    }
    return table;
}

// Builds the document from the outside in by reference and appends from the inside out: each
// device, interface and controller goes into its parent's list once it is complete.
DataTree station()
{
    DataTree base;
    base[QStringLiteral("id")] = DataTree(QString());
    base[QStringLiteral("title")] = DataTree(QStringLiteral("Station"));
    DataTree& tops = base[QStringLiteral("children")];
    int device = 0;
    for (int c = 1; c <= controllers; ++c) {
        DataTree plc;
        plc[QStringLiteral("_config")] = DataTree(1);
        plc[QStringLiteral("plc")] = DataTree(QStringLiteral("plcA"));
        plc[QStringLiteral("id")] = DataTree(QStringLiteral("plc%1").arg(c));
        plc[QStringLiteral("params")][QStringLiteral("main")][QStringLiteral("ip")] =
            DataTree(QStringLiteral("10.0.0.%1").arg(c));
        DataTree& interfaces = plc[QStringLiteral("children")];
        for (int i = 1; i <= interfacesPerController; ++i) {
            DataTree eth;
            eth[QStringLiteral("_config")] = DataTree(3);
            eth[QStringLiteral("protocol")] = DataTree(QStringLiteral("modbus-tcp"));
            eth[QStringLiteral("id")] = DataTree(QStringLiteral("eth%1").arg(i));
            DataTree& devices = eth[QStringLiteral("children")];
            // The number d starts again at 1 under each interface, so ids such as "dev1" repeat
            // across interfaces, while device runs on from 0 to 2999 and keeps the tag tables
            // apart.
            for (int d = 1; d <= devicesPerInterface; ++d, ++device) {
                DataTree dev;
                dev[QStringLiteral("_config")] = DataTree(4);
                dev[QStringLiteral("protocol")] = DataTree(QStringLiteral("modbus-tcp"));
                dev[QStringLiteral("device")] = DataTree(QString());
                dev[QStringLiteral("id")] = DataTree(QStringLiteral("dev%1").arg(d));
                dev[QStringLiteral("params")][QStringLiteral("main")][QStringLiteral("unit")] = DataTree(d);
                dev[QStringLiteral("table-master")] = tags(device);
                devices.append(dev);
            }
            interfaces.append(eth);
        }
        tops.append(plc);
    }
    return base;
}

// Holds what the opened models share. They are given the provider's address, so the host has to
// outlive them. The document is made by its member initializer, before the constructor body loads
// the descriptions.
struct Host
{
    treeedit::FixtureProvider provider;
    DataTree document = station();

    Host()
    {
        // The macro has to expand to a string literal, because it is joined with the rest of the
        // path at compile time.
        provider.loadFile(QStringLiteral(KORVEX_SOURCE_DIR "/config/tests/treeedit_fixture/descriptions.yaml"));
    }

    // Headers and provider are set before any node goes in. The base is imported first, then each
    // top-level child is loaded under the base item. The caller owns the model.
    std::unique_ptr<CommonTreeModel> open()
    {
        auto model = std::make_unique<CommonTreeModel>(nullptr);
        model->setColumnHeaders({QStringLiteral("id"), QStringLiteral("title")});
        model->setDescriptionProvider(&provider);
        model->importBase(document);
        const DataTree tops = document.value(QStringLiteral("children"));
        for (int i = 0; i < tops.size(); ++i)
            model->loadNode(model->baseItem(), tops.at(i));
        return model;
    }
};

Host& host()
{
    // Nodes and table models start timers; they want an application object.
    static int argc = 1;
    // QCoreApplication keeps references to argc and argv, so both must live as long as the
    // application does; hence the statics.
    static char name[] = "tree_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // Made after the application and therefore destroyed before it.
    static Host instance;
    return instance;
}

void BM_OpenStation(benchmark::State& state)
{
    // Fetched before the loop, so building the document and loading the descriptions on the first
    // call is not timed.
    Host& h = host();
    int nodes = 0;
    for (auto _ : state) {
        std::unique_ptr<CommonTreeModel> model = h.open();
        QList<ConfigurationItem*> all;
        // Runs inside the timed part, so the figure covers opening the model and walking its
        // nodes; only destroying the model is left out.
        ConfigurationItem::collectDescendants(model->baseItem()->children(), all, 0);
        nodes = all.size();
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_OpenStation)->Unit(benchmark::kMillisecond);

void BM_ValidateStation(benchmark::State& state)
{
    std::unique_ptr<CommonTreeModel> model = host().open();
    int findings = 0;
    for (auto _ : state) {
        // A new list for each pass, so the counter reports the findings of one validation and not
        // a sum over the passes.
        QList<Notification> notes;
        model->validateTree(notes);
        findings = notes.size();
    }
    state.counters["findings"] = findings;
}
BENCHMARK(BM_ValidateStation)->Unit(benchmark::kMillisecond);

void BM_ExportStation(benchmark::State& state)
{
    std::unique_ptr<CommonTreeModel> model = host().open();
    for (auto _ : state) {
        // The base and the top-level nodes are exported separately and joined here. The document
        // is dropped at the end of each pass, so freeing it is timed as well.
        DataTree document = model->exportBase(true, {});
        DataTree& children = document[QStringLiteral("children")];
        for (const ConfigurationItem* top : model->baseItem()->children())
            children.append(top->exportToTree(false, false, true));
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_ExportStation)->Unit(benchmark::kMillisecond);

} // namespace
