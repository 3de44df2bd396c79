// Importing a large saved table and finding rows by key.
#include "config/table/devicetable.h"

#include <benchmark/benchmark.h>

namespace {

DataTree savedTable(int rows)
{
    DataTree document;
    document.declareLists(QStringLiteral("cols"), QStringLiteral("rows"), QString(), QString(), QString());
    for (const char* name : {"name", "addr", "type", "comment"})
        document[QStringLiteral("cols")].append(DataTree(QString::fromLatin1(name)));
    DataTree& list = document[QStringLiteral("rows")];
    for (int i = 0; i < rows; ++i) {
        DataTree row;
        row.append(DataTree(QStringLiteral("point%1").arg(i)));
        row.append(DataTree(i));
        row.append(DataTree(QStringLiteral("int")));
        row.append(DataTree(QStringLiteral("imported")));
        list.append(row);
    }
    return document;
}

void prepare(DeviceTable& table)
{
    table.setColumns({QStringLiteral("name"), QStringLiteral("addr"), QStringLiteral("type"), QStringLiteral("comment")});
    table.setKeyColumns({QStringLiteral("name")});
}

void BM_Import(benchmark::State& state)
{
    const DataTree document = savedTable(int(state.range(0)));
    for (auto _ : state) {
        DeviceTable table;
        prepare(table);
        table.importData(document, nullptr);
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Import)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RowByKey(benchmark::State& state)
{
    const int rows = int(state.range(0));
    DeviceTable table;
    prepare(table);
    table.importData(savedTable(rows), nullptr);
    QStringList keys;
    for (int i = 0; i < 1024; ++i)
        keys.append(QStringLiteral("point%1").arg((i * 7919) % rows));
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.rowByKey(keys.at(n++ & 1023), false));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RowByKey)->Arg(100000);

} // namespace
