// Device tables at scale: importing saved tables in each layout, finding
// rows by key, and removing many rows from an owner table whose rows each
// have a dependent row. Each beside the same work done by hand with plain
// std containers (a row vector and an unordered key index), which is what
// a user would write instead.
#include "config/table/devicetable.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const QStringList kColumns = {QStringLiteral("name"), QStringLiteral("addr"), QStringLiteral("type"),
                              QStringLiteral("comment")};

DataTree savedTable(int rows)
{
    DataTree document;
    document.declareLists(QStringLiteral("cols"), QStringLiteral("rows"), QString(), QString(), QString());
    for (const QString& name : kColumns)
        document[QStringLiteral("cols")].append(DataTree(name));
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
    table.setColumns(kColumns);
    table.setKeyColumns({QStringLiteral("name")});
}

// Resident memory in bytes: the current figure, and the peak since the
// last reset (Linux keeps it in /proc/self/status).
qint64 statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stoll(line.substr(prefix.size())) * 1024;
    }
    return 0;
}

// Hands freed heap pages back first: memory freed by earlier work stays
// resident otherwise, and new allocations reusing it would not show.
void resetPeakMemory()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// ---- Import, cols-and-rows ------------------------------------------------

// Imports the document into a new table; dropping the table is not timed.
void importOnce(benchmark::State& state, const DataTree& document)
{
    auto table = std::make_unique<DeviceTable>();
    prepare(*table);
    table->importData(document, nullptr);
    benchmark::DoNotOptimize(table->rowCount());
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
}

// Imports a saved table of range(0) rows made by save, again and again;
// two sizes ten times apart show whether the time grows with the rows alone.
void timeImport(benchmark::State& state, DataTree (*save)(int))
{
    const DataTree document = save(int(state.range(0)));
    for (auto _ : state)
        importOnce(state, document);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Import(benchmark::State& state)
{
    timeImport(state, savedTable);
}
BENCHMARK(BM_Import)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- Import, "colsRows" ---------------------------------------------------

DataTree savedRowMaps(int rows)
{
    const DataTree rowLists = savedTable(rows).value(QStringLiteral("rows"));
    DataTree document;
    DataTree& list = document[QStringLiteral("colsRows")];
    list.setKind(DataTree::List);
    for (const DataTree& cells : rowLists.list()) {
        DataTree map;
        for (int c = 0; c < kColumns.size(); ++c)
            map[kColumns.at(c)] = cells.at(c);
        list.append(map);
    }
    return document;
}

void BM_ImportColsRows(benchmark::State& state)
{
    timeImport(state, savedRowMaps);
}
BENCHMARK(BM_ImportColsRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- Import, "colsRowsIndexed" --------------------------------------------

// About 10 MB of YAML: one row map per point, in no particular order; every
// third row leaves "type" out (it is carried from the row before), and each
// row names one of a thousand columns the table does not have.
const QByteArray& indexedText()
{
    static const QByteArray text = [] {
        QByteArray out("colsRowsIndexed:\n");
        out.reserve(10 * 1024 * 1024 + 4096);
        for (int i = 0; out.size() < 10 * 1024 * 1024; ++i) {
            const int n = int((qint64(i) * 7919) % 1000003);
            out += "  point" + QByteArray::number(n) + ":\n";
            out += "    addr: " + QByteArray::number(n) + "\n";
            if (i % 3)
                out += "    type: " + QByteArray(i % 2 ? "int" : "float") + "\n";
            out += "    comment: imported point " + QByteArray::number(n) + "\n";
            out += "    extra" + QByteArray::number(i % 1000) + ": x\n";
        }
        return out;
    }();
    return text;
}

const DataTree& indexedTree()
{
    static const DataTree tree = [] {
        DataTree t;
        t.parse(indexedText(), QStringLiteral("yaml"));
        return t;
    }();
    return tree;
}

void BM_ImportIndexed(benchmark::State& state)
{
    const DataTree& document = indexedTree();
    qint64 peak = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<DeviceTable>();
        prepare(*table);
        resetPeakMemory();
        const qint64 before = statusBytes("VmRSS");
        state.ResumeTiming();
        table->importData(document, nullptr);
        state.PauseTiming();
        peak = qMax(peak, statusBytes("VmHWM") - before);
        rows = table->rowCount();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["file_MB"] = indexedText().size() / 1048576.0;
    state.counters["peak_MB"] = peak / 1048576.0;
    state.counters["peak_per_file"] = double(peak) / indexedText().size();
    state.SetBytesProcessed(state.iterations() * indexedText().size());
}
BENCHMARK(BM_ImportIndexed)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole road from the file's bytes: parse, then import.
void BM_LoadAndImportIndexed(benchmark::State& state)
{
    const QByteArray& text = indexedText();
    for (auto _ : state) {
        DataTree document;
        document.parse(text, QStringLiteral("yaml"));
        importOnce(state, document);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_LoadAndImportIndexed)->Unit(benchmark::kMillisecond)->Iterations(3);

// By hand: the same tree into a vector of rows of texts, cells carried,
// with an unordered index from key to row.
void BM_StdImportIndexed(benchmark::State& state)
{
    const DataTree& document = indexedTree();
    const DataTree rowMaps = document.value(QStringLiteral("colsRowsIndexed"));
    const QMap<QString, DataTree>& indexed = rowMaps.map();
    for (auto _ : state) {
        std::vector<std::vector<QString>> rows;
        std::unordered_map<std::string, size_t> index;
        std::vector<QString> running(kColumns.size());
        for (auto it = indexed.constBegin(); it != indexed.constEnd(); ++it) {
            const QMap<QString, DataTree>& cells = it.value().map();
            for (int c = 1; c < kColumns.size(); ++c) {
                const auto cell = cells.constFind(kColumns.at(c));
                if (cell != cells.constEnd())
                    running[c] = cell.value().scalar().toString();
            }
            running[0] = it.key();
            const auto found = index.find(it.key().toStdString());
            if (found == index.end()) {
                index.emplace(it.key().toStdString(), rows.size());
                rows.push_back(running);
            } else {
                rows[found->second] = running;
            }
        }
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetBytesProcessed(state.iterations() * indexedText().size());
}
BENCHMARK(BM_StdImportIndexed)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Row by key -------------------------------------------------------------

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

void BM_StdRowByKey(benchmark::State& state)
{
    const int rows = int(state.range(0));
    std::unordered_map<QString, int> index;
    for (int i = 0; i < rows; ++i)
        index.emplace(QStringLiteral("point%1").arg(i), i);
    QStringList keys;
    for (int i = 0; i < 1024; ++i)
        keys.append(QStringLiteral("point%1").arg((i * 7919) % rows));
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.find(keys.at(n++ & 1023)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdRowByKey)->Arg(100000);

// ---- Bulk removal from an owner table with a dependent table ------------------

struct OwnerAndDependent
{
    std::unique_ptr<DeviceTable> owner = std::make_unique<DeviceTable>();
    std::unique_ptr<DeviceTable> dependent = std::make_unique<DeviceTable>();

    explicit OwnerAndDependent(int rows)
    {
        prepare(*owner);
        prepare(*dependent);
        owner->addDependent(OwnerLink(dependent.get()), false);
        owner->importData(savedTable(rows), nullptr);
    }
};

// Times one removal on freshly made tables (making them is not timed).
template <typename Tables, typename Remove>
void timeRemoval(benchmark::State& state, Remove remove)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Tables tables(rows);
        state.ResumeTiming();
        remove(tables);
        benchmark::DoNotOptimize(&tables);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// Every other row's key.
QSet<QString> halfTheKeys(int rows)
{
    QSet<QString> kept;
    for (int i = 0; i < rows; i += 2)
        kept.insert(QStringLiteral("point%1").arg(i));
    return kept;
}

void BM_ClearOwnerWithDependent(benchmark::State& state)
{
    timeRemoval<OwnerAndDependent>(state, [](OwnerAndDependent& t) { t.owner->clear(); });
}
BENCHMARK(BM_ClearOwnerWithDependent)->Arg(10000)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DestroyOwnerWithDependent(benchmark::State& state)
{
    timeRemoval<OwnerAndDependent>(state, [](OwnerAndDependent& t) { t.owner.reset(); });
}
BENCHMARK(BM_DestroyOwnerWithDependent)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RemoveRowsWithKeyNotIn(benchmark::State& state)
{
    const QSet<QString> kept = halfTheKeys(int(state.range(0)));
    timeRemoval<OwnerAndDependent>(state, [&kept](OwnerAndDependent& t) { t.owner->removeRowsWithKeyNotIn(kept); });
}
BENCHMARK(BM_RemoveRowsWithKeyNotIn)->Arg(100000)->Unit(benchmark::kMillisecond);

// By hand: rows in vectors with an unordered multi-index each; every owner
// row that goes takes its dependent row (found by key and template) along,
// then both vectors are compacted and re-indexed once.
struct StdRow
{
    QString key;
    const StdRow* templ = nullptr;
    bool leaving = false;
};

struct StdTable
{
    std::vector<std::shared_ptr<StdRow>> rows;
    std::unordered_multimap<QString, size_t> index;

    void reindex()
    {
        index.clear();
        for (size_t i = 0; i < rows.size(); ++i)
            index.emplace(rows[i]->key, i);
    }
    void compact()
    {
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& r) { return r->leaving; }), rows.end());
        reindex();
    }
};

struct StdOwnerAndDependent
{
    StdTable owner;
    StdTable dependent;

    explicit StdOwnerAndDependent(int rows)
    {
        for (int i = 0; i < rows; ++i) {
            auto row = std::make_shared<StdRow>();
            row->key = QStringLiteral("point%1").arg(i);
            auto linked = std::make_shared<StdRow>();
            linked->key = row->key;
            linked->templ = row.get();
            owner.rows.push_back(row);
            dependent.rows.push_back(linked);
        }
        owner.reindex();
        dependent.reindex();
    }

    template <typename Unwanted>
    void removeWhere(Unwanted unwanted)
    {
        for (const auto& row : owner.rows) {
            if (!unwanted(*row))
                continue;
            row->leaving = true;
            const auto range = dependent.index.equal_range(row->key);
            for (auto it = range.first; it != range.second; ++it) {
                StdRow& candidate = *dependent.rows[it->second];
                if (candidate.templ == row.get() && !candidate.leaving) {
                    candidate.leaving = true;
                    break;
                }
            }
        }
        owner.compact();
        dependent.compact();
    }
};

void BM_StdClearOwnerWithDependent(benchmark::State& state)
{
    timeRemoval<StdOwnerAndDependent>(state, [](StdOwnerAndDependent& t) { t.removeWhere([](const StdRow&) { return true; }); });
}
BENCHMARK(BM_StdClearOwnerWithDependent)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StdRemoveRowsWithKeyNotIn(benchmark::State& state)
{
    const QSet<QString> kept = halfTheKeys(int(state.range(0)));
    timeRemoval<StdOwnerAndDependent>(state, [&kept](StdOwnerAndDependent& t) {
        t.removeWhere([&kept](const StdRow& row) { return !kept.contains(row.key); });
    });
}
BENCHMARK(BM_StdRemoveRowsWithKeyNotIn)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
