// Document trees: a table export of 5,000 rows of 8 cells plus a
// description-like block, read from YAML (reader alone, and reader with the
// conversion), written as YAML, and written and read as UBJSON.

#include "config/document/datatree.h"
#include "config/yaml/yamlnode.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

#ifdef KORVEX_BENCH_YAML_CPP
#include <yaml-cpp/yaml.h>
#endif
#ifdef KORVEX_BENCH_NLOHMANN_JSON
#include <nlohmann/json.hpp>
#endif

namespace {

constexpr int kRows = 5000;
constexpr int kCols = 8;

DataTree makeTree()
{
    DataTree tree;
    for (int c = 0; c < kCols; ++c)
        tree["cols"].append(DataTree(QStringLiteral("column_%1").arg(c)));
    for (int r = 0; r < kRows; ++r) {
        DataTree row;
        for (int c = 0; c < kCols; ++c)
            row.append(c % 2 ? DataTree(QStringLiteral("text %1 of row %2").arg(c).arg(r)) : DataTree(r * kCols + c));
        tree["rows"].append(row);
    }
    for (int f = 0; f < 200; ++f) {
        DataTree field;
        field["id"] = DataTree(QStringLiteral("field%1").arg(f));
        field["title"] = DataTree(QStringLiteral("Field number %1").arg(f));
        field["type"] = DataTree("int");
        field["default"] = DataTree(f);
        field["editable"] = DataTree(true);
        field["group"] = DataTree("Settings");
        tree["fields"].append(field);
    }
    return tree;
}

const DataTree &tree()
{
    static const DataTree t = makeTree();
    return t;
}

const QByteArray &yamlBytes()
{
    static const QByteArray bytes = [] {
        QByteArray b;
        tree().saveToBuffer(b, QStringLiteral("yaml"));
        return b;
    }();
    return bytes;
}

const QByteArray &ubjsonBytes()
{
    static const QByteArray bytes = [] {
        QByteArray b;
        tree().saveToBuffer(b, QStringLiteral("ubjson"));
        return b;
    }();
    return bytes;
}

void BM_YamlRead(benchmark::State &state)
{
    const QByteArray &bytes = yamlBytes();
    for (auto _ : state) {
        YamlNode node;
        node.parseText(bytes.constData(), std::size_t(bytes.size()));
        benchmark::DoNotOptimize(node);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_YamlRead)->Unit(benchmark::kMillisecond);

void BM_YamlLoad(benchmark::State &state)
{
    const QByteArray &bytes = yamlBytes();
    for (auto _ : state) {
        DataTree t;
        t.parse(bytes, QStringLiteral("yaml"));
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_YamlLoad)->Unit(benchmark::kMillisecond);

void BM_YamlWrite(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray bytes;
        tree().saveToBuffer(bytes, QStringLiteral("yaml"));
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * yamlBytes().size());
}
BENCHMARK(BM_YamlWrite)->Unit(benchmark::kMillisecond);

void BM_UbjsonWrite(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray bytes;
        tree().saveToBuffer(bytes, QStringLiteral("ubjson"));
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * ubjsonBytes().size());
}
BENCHMARK(BM_UbjsonWrite)->Unit(benchmark::kMillisecond);

void BM_UbjsonRead(benchmark::State &state)
{
    const QByteArray &bytes = ubjsonBytes();
    for (auto _ : state) {
        DataTree t;
        t.parse(bytes, QStringLiteral("ubjson"));
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_UbjsonRead)->Unit(benchmark::kMillisecond);

#ifdef KORVEX_BENCH_YAML_CPP
void BM_YamlCppLoad(benchmark::State &state)
{
    const std::string text = yamlBytes().toStdString();
    for (auto _ : state) {
        YAML::Node node = YAML::Load(text);
        benchmark::DoNotOptimize(node);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_YamlCppLoad)->Unit(benchmark::kMillisecond);
#endif

#ifdef KORVEX_BENCH_NLOHMANN_JSON
nlohmann::json toJson(const DataTree &t)
{
    if (t.kind() == DataTree::List) {
        nlohmann::json array = nlohmann::json::array();
        for (const DataTree &child : t.list())
            array.push_back(toJson(child));
        return array;
    }
    if (t.kind() == DataTree::Map) {
        nlohmann::json object = nlohmann::json::object();
        for (const QString &key : t.keys())
            object[key.toStdString()] = toJson(t.map().value(key));
        return object;
    }
    const QVariant &v = t.scalar();
    if (v.userType() == QMetaType::Int)
        return v.toInt();
    if (v.userType() == QMetaType::Bool)
        return v.toBool();
    return v.toString().toStdString();
}

void BM_NlohmannUbjsonWrite(benchmark::State &state)
{
    const nlohmann::json json = toJson(tree());
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = nlohmann::json::to_ubjson(json);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_NlohmannUbjsonWrite)->Unit(benchmark::kMillisecond);

void BM_NlohmannUbjsonRead(benchmark::State &state)
{
    const std::vector<std::uint8_t> bytes = nlohmann::json::to_ubjson(toJson(tree()));
    for (auto _ : state) {
        nlohmann::json json = nlohmann::json::from_ubjson(bytes);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}
BENCHMARK(BM_NlohmannUbjsonRead)->Unit(benchmark::kMillisecond);
#endif

} // namespace
