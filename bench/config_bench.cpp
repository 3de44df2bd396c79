// Document trees, side by side with yaml-cpp and nlohmann-json on the same
// documents: a list-heavy table export (5,000 rows of 8 cells plus a
// description-like block), a map-heavy configuration (2,000 devices, each
// a map of settings with nested maps), both of untyped scalars, and a station
// tree of about 10 MB of UBJSON whose scalars have declared types, as the
// configurator saves its documents (written only). Read from YAML (reader alone, and
// reader with the conversion), written as YAML and JSON, written and read as
// UBJSON. Peak memory of a load is measured in a fresh child process (this
// program started again with --peak), from ru_maxrss before and after.

#include "config/document/datatree.h"
#include "config/tests/stationtree.h"
#include "config/yaml/yamlnode.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef KORVEX_BENCH_YAML_CPP
#include <yaml-cpp/yaml.h>
#endif
#ifdef KORVEX_BENCH_NLOHMANN_JSON
#include <nlohmann/json.hpp>
#endif

namespace {

constexpr int kCols = 8;

// Builds a map of three lists: column names, rows and field descriptions. Only the number of rows
// varies; the 200 field descriptions stay the same at any size.
DataTree makeListDocument(int rows)
{
    DataTree tree;
    for (int c = 0; c < kCols; ++c)
        tree["cols"].append(DataTree(QStringLiteral("column_%1").arg(c)));
    for (int r = 0; r < rows; ++r) {
        // Even columns hold numbers and odd ones text, so row 2 starts with 16, "text 1 of row 2",
        // 18.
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

DataTree makeMapDocument(int devices)
{
    DataTree tree;
    tree["title"] = DataTree("Station configuration");
    tree["version"] = DataTree(3);
    // The references here and in the loop point into the tree. Each is used for the last time
    // before its parent gets another key, so nothing is inserted beside an element still being
    // filled; keep that order when adding settings.
    DataTree &all = tree["devices"];
    for (int d = 0; d < devices; ++d) {
        DataTree &device = all[QStringLiteral("device_%1").arg(d)];
        device["id"] = DataTree(d);
        device["title"] = DataTree(QStringLiteral("Feeder bay %1").arg(d));
        device["type"] = DataTree(d % 3 ? "relay" : "meter");
        // Every seventh device is disabled, beginning with device 0, which is also a meter because
        // 0 % 3 is 0.
        device["enabled"] = DataTree(d % 7 != 0);
        // The last two parts come from d: device 499 gives 1 and 249. Even the 40,000 devices of
        // the memory test reach only 159 in the third part.
        device["address"]["host"] = DataTree(QStringLiteral("10.0.%1.%2").arg(d / 250).arg(d % 250));
        device["address"]["port"] = DataTree(2404 + d % 4);
        DataTree &options = device["options"];
        // Even options are the text "auto", odd ones a number: device 3 gets 3, 9, 15 and 21 for
        // options 1, 3, 5 and 7.
        for (int o = 0; o < 8; ++o)
            options[QStringLiteral("option_%1").arg(o)] = DataTree(o % 2 ? DataTree(o * d) : DataTree("auto"));
        DataTree &limits = device["limits"];
        limits["high"]["value"] = DataTree(QVariant(100.5 + d));
        limits["high"]["delay"] = DataTree(5);
        limits["low"]["value"] = DataTree(QVariant(-20.25));
        limits["low"]["delay"] = DataTree(10);
        device["tags"].setStringList({QStringLiteral("bay%1").arg(d % 10), "feeder", "protection"});
    }
    return tree;
}

// The values are passed as benchmark arguments and index the names in label(), so both lists must
// keep the same order.
enum Shape { ListHeavy = 0, MapHeavy = 1, Station = 2 };

// Each document is built once and then shared. The first call builds the list and the map
// whichever shape is asked for, while the station tree waits for its first use. Call this before
// the timed loop, or the building is measured too.
const DataTree &tree(int shape)
{
    static const DataTree list = makeListDocument(5000);
    static const DataTree map = makeMapDocument(2000);
    if (shape == Station) {
        static const DataTree station = makeStationTree(110);
        return station;
    }
    return shape == MapHeavy ? map : list;
}

QByteArray bytesOf(const DataTree &t, const char *format)
{
    QByteArray b;
    t.saveToBuffer(b, QString::fromLatin1(format));
    return b;
}

// Knows two shapes only: anything but MapHeavy yields the list, so the benchmarks that read these
// bytes are registered without Station.
const QByteArray &yamlBytes(int shape)
{
    static const QByteArray list = bytesOf(tree(ListHeavy), "yaml");
    static const QByteArray map = bytesOf(tree(MapHeavy), "yaml");
    return shape == MapHeavy ? map : list;
}

// Takes the same two shapes as yamlBytes(), and BM_UbjsonRead is therefore registered without
// Station as well.
const QByteArray &ubjsonBytes(int shape)
{
    static const QByteArray list = bytesOf(tree(ListHeavy), "ubjson");
    static const QByteArray map = bytesOf(tree(MapHeavy), "ubjson");
    return shape == MapHeavy ? map : list;
}

void label(benchmark::State &state)
{
    const char *const names[] = {"list-heavy", "map-heavy", "station"};
    state.SetLabel(names[state.range(0)]);
}

// Stops at the YamlNode. BM_YamlLoad reads the same bytes into a DataTree, so the difference
// between the two is the price of the conversion.
void BM_YamlRead(benchmark::State &state)
{
    const QByteArray &bytes = yamlBytes(int(state.range(0)));
    for (auto _ : state) {
        // Created and destroyed within the iteration, so the time includes freeing the nodes.
        YamlNode node;
        node.parseText(bytes.constData(), std::size_t(bytes.size()));
        benchmark::DoNotOptimize(node);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    label(state);
}
BENCHMARK(BM_YamlRead)->Arg(ListHeavy)->Arg(MapHeavy)->Unit(benchmark::kMillisecond);

void BM_YamlLoad(benchmark::State &state)
{
    const QByteArray &bytes = yamlBytes(int(state.range(0)));
    for (auto _ : state) {
        DataTree t;
        t.parse(bytes, QStringLiteral("yaml"));
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    label(state);
}
BENCHMARK(BM_YamlLoad)->Arg(ListHeavy)->Arg(MapHeavy)->Unit(benchmark::kMillisecond);

// Shared by the three DataTree writers, which differ only in the format name passed on to
// saveToBuffer().
void writeBench(benchmark::State &state, const char *format)
{
    const DataTree &t = tree(int(state.range(0)));
    std::int64_t size = 0;
    for (auto _ : state) {
        // A new buffer for each iteration, so that its growth is part of the measured cost every
        // time.
        QByteArray bytes;
        t.saveToBuffer(bytes, QString::fromLatin1(format));
        size = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    // The size of the last output stands for all of them, as each iteration writes the same
    // unchanged tree.
    state.SetBytesProcessed(state.iterations() * size);
    label(state);
}

void BM_YamlWrite(benchmark::State &state)
{
    writeBench(state, "yaml");
}
BENCHMARK(BM_YamlWrite)->Arg(ListHeavy)->Arg(MapHeavy)->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State &state)
{
    writeBench(state, "json");
}
BENCHMARK(BM_JsonWrite)->Arg(ListHeavy)->Arg(MapHeavy)->Arg(Station)->Unit(benchmark::kMillisecond);

void BM_UbjsonWrite(benchmark::State &state)
{
    writeBench(state, "ubjson");
}
BENCHMARK(BM_UbjsonWrite)->Arg(ListHeavy)->Arg(MapHeavy)->Arg(Station)->Unit(benchmark::kMillisecond);

void BM_UbjsonRead(benchmark::State &state)
{
    const QByteArray &bytes = ubjsonBytes(int(state.range(0)));
    for (auto _ : state) {
        DataTree t;
        t.parse(bytes, QStringLiteral("ubjson"));
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    label(state);
}
BENCHMARK(BM_UbjsonRead)->Arg(ListHeavy)->Arg(MapHeavy)->Unit(benchmark::kMillisecond);

#ifdef KORVEX_BENCH_YAML_CPP
void BM_YamlCppLoad(benchmark::State &state)
{
    // The same YAML text that the DataTree readers get, copied into the string type yaml-cpp takes
    // before timing starts.
    const std::string text = yamlBytes(int(state.range(0))).toStdString();
    for (auto _ : state) {
        YAML::Node node = YAML::Load(text);
        benchmark::DoNotOptimize(node);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
    label(state);
}
BENCHMARK(BM_YamlCppLoad)->Arg(ListHeavy)->Arg(MapHeavy)->Unit(benchmark::kMillisecond);
#endif

#ifdef KORVEX_BENCH_NLOHMANN_JSON
// Converts recursively, so that nlohmann-json works on the same content as DataTree. Lists and
// maps call back into this function; scalars end the recursion.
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
        // nlohmann's default object is sorted by key, so its output need not follow the order of
        // the tree.
        for (const QString &key : t.keys())
            object[key.toStdString()] = toJson(t.map().value(key));
        return object;
    }
    const QVariant &v = t.scalar();
    // The stored type is compared exactly instead of trying conversions, so a text such as "3"
    // stays a text and does not become a number.
    if (v.userType() == QMetaType::Int)
        return v.toInt();
    if (v.userType() == QMetaType::LongLong)
        return v.toLongLong();
    if (v.userType() == QMetaType::Double)
        return v.toDouble();
    if (v.userType() == QMetaType::Bool)
        return v.toBool();
    // Has to come before the conversion to text, which would turn a missing value into an empty
    // string instead of null.
    if (!v.isValid())
        return nullptr;
    return v.toString().toStdString();
}

const nlohmann::json &jsonTree(int shape)
{
    static const nlohmann::json list = toJson(tree(ListHeavy));
    static const nlohmann::json map = toJson(tree(MapHeavy));
    if (shape == Station) {
        static const nlohmann::json station = toJson(tree(Station));
        return station;
    }
    return shape == MapHeavy ? map : list;
}

void BM_NlohmannJsonWrite(benchmark::State &state)
{
    const nlohmann::json &json = jsonTree(int(state.range(0)));
    std::int64_t size = 0;
    for (auto _ : state) {
        // The argument asks for line breaks and an indent of two, which add to both the time and
        // the byte count.
        std::string text = json.dump(2);
        size = std::int64_t(text.size());
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * size);
    label(state);
}
BENCHMARK(BM_NlohmannJsonWrite)->Arg(ListHeavy)->Arg(MapHeavy)->Arg(Station)->Unit(benchmark::kMillisecond);

void BM_NlohmannUbjsonWrite(benchmark::State &state)
{
    const nlohmann::json &json = jsonTree(int(state.range(0)));
    std::int64_t size = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = nlohmann::json::to_ubjson(json);
        size = std::int64_t(bytes.size());
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * size);
    label(state);
}
BENCHMARK(BM_NlohmannUbjsonWrite)->Arg(ListHeavy)->Arg(MapHeavy)->Arg(Station)->Unit(benchmark::kMillisecond);

void BM_NlohmannUbjsonRead(benchmark::State &state)
{
    // These bytes are nlohmann's own encoding, not ubjsonBytes(). The two UBJSON readers may thus
    // process different byte counts, so compare their times rather than their bytes per second.
    const std::vector<std::uint8_t> bytes = nlohmann::json::to_ubjson(jsonTree(int(state.range(0))));
    for (auto _ : state) {
        nlohmann::json json = nlohmann::json::from_ubjson(bytes);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
    label(state);
}
BENCHMARK(BM_NlohmannUbjsonRead)->Arg(ListHeavy)->Arg(MapHeavy)->Unit(benchmark::kMillisecond);
#endif

// Peak memory of one load of a large document (about 10 MB of UBJSON for
// the list-heavy shape), in a fresh process so that nothing this process
// already holds counts.
long maxRssKb()
{
    // On Linux ru_maxrss is in kilobytes and is a high-water mark that does not fall when memory
    // is freed.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::vector<char> readFile(const char *path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs in the child: loads path the way `loader` names and prints how many
// KB the peak grew by.
int peakChild(const std::string &loader, const char *path)
{
    // Must be read before anything is loaded, since the result is the rise of the mark from here
    // on.
    const long before = maxRssKb();
    // The number of top-level entries. It is printed at the end, so the loaded document is really
    // used.
    std::size_t size = 0;
    if (loader == "korvex") {
        DataTree t;
        // A failure prints nothing. The parent recognises it by the missing numbers and does not
        // look at the exit code.
        if (!t.load(QString::fromLocal8Bit(path)))
            return 1;
        size = std::size_t(t.size() + t.mapSize());
#ifdef KORVEX_BENCH_NLOHMANN_JSON
    } else if (loader == "nlohmann-ubjson") {
        // The raw bytes stay in memory until parsing ends, so they count toward this loader's
        // peak.
        const nlohmann::json json = nlohmann::json::from_ubjson(readFile(path));
        size = json.size();
#endif
#ifdef KORVEX_BENCH_YAML_CPP
    } else if (loader == "yaml-cpp") {
        const YAML::Node node = YAML::LoadFile(path);
        size = node.size();
#endif
    } else {
        return 1;
    }
    // The document is already destroyed here, but the high-water mark still includes it. The
    // parent scans exactly these two numbers, so change both formats together.
    std::printf("%ld %zu\n", maxRssKb() - before, size);
    return 0;
}

// Writes the large document to a temporary file, lets a child process load it and takes the
// child's report as a counter. Both the document and the folder are prepared outside the timed
// loop.
void peakBench(benchmark::State &state, const char *loader, const char *format)
{
    const int shape = int(state.range(0));
    // Twenty times the timed documents.
    const DataTree big = shape == MapHeavy ? makeMapDocument(40000) : makeListDocument(100000);
    QTemporaryDir dir;
    // save() is given nothing but the path, so the ending of the name has to carry the format.
    const QString path = dir.filePath(QStringLiteral("doc.%1").arg(QString::fromLatin1(format)));
#ifdef KORVEX_BENCH_NLOHMANN_JSON
    // nlohmann reads its own UBJSON (standard markers) of the same tree.
    if (std::strcmp(loader, "nlohmann-ubjson") == 0) {
        const std::vector<std::uint8_t> bytes = nlohmann::json::to_ubjson(toJson(big));
        // Goes out of scope with this block, which closes the file and writes out its buffer
        // before the child opens it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())) {
            state.SkipWithError("cannot write the document");
            return;
        }
    } else
#endif
    if (!big.save(path)) {
        // Belongs to the else above when nlohmann is compiled in and stands alone otherwise;
        // either way just one branch writes the file.
        state.SkipWithError("cannot write the document");
        return;
    }
    // readlink() adds no terminating zero. The array is zeroed and one byte is held back, so the
    // path always ends properly.
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        state.SkipWithError("cannot find this program");
        return;
    }
    // A shell splits this line, so the quotes keep a path with blanks in one piece. It must yield
    // the four arguments that main() checks for, the program name included.
    const std::string command =
        "'" + std::string(self) + "' --peak " + std::string(loader) + " '" + path.toStdString() + "'";
    double peakKb = 0;
    for (auto _ : state) {
        FILE *child = popen(command.c_str(), "r");
        long kb = 0;
        std::size_t size = 0;
        // Both numbers must arrive; a child that failed to start, crashed or refused its loader
        // ends up here.
        if (!child || std::fscanf(child, "%ld %zu", &kb, &size) != 2) {
            state.SkipWithError("the child did not report");
            if (child)
                pclose(child);
            return;
        }
        pclose(child);
        peakKb = double(kb);
    }
    // From kilobytes to megabytes: a rise of 51200 gives 50. The file size below is in bytes and
    // is divided twice.
    state.counters["peak_MB"] = peakKb / 1024.0;
    state.counters["file_MB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
    state.SetLabel(std::string(shape == MapHeavy ? "map-heavy " : "list-heavy ") + format);
}

void BM_PeakLoadUbjson(benchmark::State &state)
{
    peakBench(state, "korvex", "ubjson");
}
// One iteration, because the result is the counter and not the time, which also covers starting
// the child.
BENCHMARK(BM_PeakLoadUbjson)->Arg(ListHeavy)->Arg(MapHeavy)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeakLoadYaml(benchmark::State &state)
{
    peakBench(state, "korvex", "yaml");
}
BENCHMARK(BM_PeakLoadYaml)->Arg(ListHeavy)->Arg(MapHeavy)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef KORVEX_BENCH_NLOHMANN_JSON
void BM_PeakLoadNlohmannUbjson(benchmark::State &state)
{
    peakBench(state, "nlohmann-ubjson", "ubjson");
}
BENCHMARK(BM_PeakLoadNlohmannUbjson)->Arg(ListHeavy)->Arg(MapHeavy)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

#ifdef KORVEX_BENCH_YAML_CPP
void BM_PeakLoadYamlCpp(benchmark::State &state)
{
    peakBench(state, "yaml-cpp", "yaml");
}
BENCHMARK(BM_PeakLoadYamlCpp)->Arg(ListHeavy)->Arg(MapHeavy)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char **argv)
{
    // Handled before the benchmark library sees the arguments, as it would reject --peak as
    // unknown. The child thus runs no benchmark.
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0)
        return peakChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
