// Listing and removing in a state file of a million tags, beside a plain
// copy of the same file (what cp does) as the floor that disk and memory
// set. The removal flushes its file to disk, so it is set beside a copy that
// does the same; the listing writes nothing and goes beside the plain copy.
#include "core/io/bytestream.h"
#include "core/util/filereplacer.h"
#include "plimsor/plimsortool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kTags = 1000000;

// A folder holding state.ubjson with kTags tags of mixed kinds, made once.
class StateFolder
{
public:
    StateFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "plimsor-bench-XXXXXX").string();
        m_path = ::mkdtemp(&pattern[0]) ? pattern : std::string(".");
        std::vector<char> bytes;
        ByteBuffer buffer(&bytes);
        ByteStream s(&buffer, ByteStream::BigEndian);
        s.put32(0).put32(kTags);
        for (std::uint32_t uid = 0; uid < kTags; ++uid) {
            s.put32(uid).put64(1700000000000000ULL + uid).put16(192);
            switch (uid % 3) {
            case 0:
                s.put8(7).put32(uid);
                break;
            case 1:
                s.put8(2).putDouble(uid * 0.25);
                break;
            default:
                s.put8(12).writeString("value " + std::to_string(uid));
                break;
            }
        }
        s.patch32(std::uint32_t(buffer.size() - 8), 0);
        bytes.resize(std::size_t(buffer.size()));
        std::ofstream(file(), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        m_size = bytes.size();
    }
    ~StateFolder() { std::filesystem::remove_all(m_path); }

    const std::string &path() const { return m_path; }
    std::string file() const { return m_path + "/state.ubjson"; }
    std::size_t size() const { return m_size; }

private:
    std::string m_path;
    std::size_t m_size = 0;
};

StateFolder &folder()
{
    static StateFolder f;
    return f;
}

void BM_CopyStateFile(benchmark::State &state)
{
    const std::string copy = folder().path() + "/copy.ubjson";
    for (auto _ : state)
        std::filesystem::copy_file(folder().file(), copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(copy);
    state.SetBytesProcessed(std::int64_t(state.iterations() * folder().size()));
}

// The copy flushed to disk before it counts as done, as the rewrite is.
void BM_CopyStateFileSynced(benchmark::State &state)
{
    const std::string copy = folder().path() + "/copy.ubjson";
    for (auto _ : state) {
        std::filesystem::copy_file(folder().file(), copy, std::filesystem::copy_options::overwrite_existing);
        const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            state.SkipWithError("cannot flush the copy");
        ::close(fd);
    }
    std::filesystem::remove(copy);
    state.SetBytesProcessed(std::int64_t(state.iterations() * folder().size()));
}

void BM_ListTags(benchmark::State &state)
{
    std::ofstream devNull("/dev/null");
    FileReplacer replacer;
    for (auto _ : state) {
        PlimsorTool tool(devNull, devNull, replacer);
        if (tool.run({"--p", folder().path()}) != PlimsorExit::Ok)
            state.SkipWithError("listing failed");
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * kTags));
}

// Each round removes another tag from the middle, so the file stays near a
// million tags; the rewrite is flushed to disk as in real use.
void BM_RemoveTag(benchmark::State &state)
{
    std::ofstream devNull("/dev/null");
    FileReplacer replacer;
    std::uint32_t uid = kTags / 2;
    for (auto _ : state) {
        PlimsorTool tool(devNull, devNull, replacer);
        if (tool.run({"--p", folder().path(), "--r", std::to_string(uid++)}) != PlimsorExit::Ok)
            state.SkipWithError("removal failed");
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * kTags));
}

} // namespace

BENCHMARK(BM_CopyStateFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyStateFileSynced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListTags)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveTag)->Unit(benchmark::kMillisecond);
