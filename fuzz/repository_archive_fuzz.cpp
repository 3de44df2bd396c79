// Fuzzes the unpacking of package archives. The first byte picks the kind
// (a zip, a plain tar stream that the target packs into a ".tar.xz", a
// ".tar.xz", a ".7z"); the rest is the archive. Each is unpacked into a
// fresh folder beside a sentinel file: afterwards nothing may exist outside
// the folder but the sentinel, unchanged; inside it only folders and plain
// files, no symbolic or hard link, FIFO or device, no setuid or setgid bit;
// every name reported written is a relative path inside it.

#include "apps/repository/packagearchive.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <lzma.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char sentinelText[] = "left alone\n";

void fail(const char *what, const std::string &path)
{
    std::fprintf(stderr, "unpacking broke a rule: %s: %s\n", what, path.c_str());
    std::abort();
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

fs::path base;

std::string xzOf(const std::uint8_t *data, std::size_t size)
{
    std::string out(lzma_stream_buffer_bound(size), '\0');
    std::size_t written = 0;
    if (lzma_easy_buffer_encode(0, LZMA_CHECK_CRC64, nullptr, data, size,
                                reinterpret_cast<std::uint8_t *>(&out[0]), &written, out.size()) != LZMA_OK)
        return std::string();
    out.resize(written);
    return out;
}

// Small limits, so that an input crossing them is common and cheap.
ArchiveLimits fuzzLimits()
{
    ArchiveLimits limits;
    limits.maxUnpackedSize = 4 << 20;
    limits.ratioFrom = 64 << 10;
    limits.maxRatio = 200;
    limits.maxInMemory = 4 << 20;
    return limits;
}

// What stays in the folder obeys the unpacker's size bounds: the total, and
// the expansion over the archive's own size once past the threshold.
void checkSizeBounds(std::uintmax_t writtenBytes, std::size_t archiveBytes)
{
    const ArchiveLimits limits = fuzzLimits();
    if (writtenBytes > std::uintmax_t(limits.maxUnpackedSize))
        fail("more than the size limit unpacked", std::to_string(writtenBytes));
    if (writtenBytes > std::uintmax_t(limits.ratioFrom)
        && writtenBytes > std::uintmax_t(limits.maxRatio) * archiveBytes)
        fail("more than the expansion limit unpacked", std::to_string(writtenBytes));
}

std::uintmax_t checkInside(const fs::path &target)
{
    std::uintmax_t bytes = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(target, fs::directory_options::none, ec), end; it != end;
         it.increment(ec)) {
        if (ec)
            fail("folder not readable", it->path().string());
        struct stat info;
        if (::lstat(it->path().c_str(), &info) != 0)
            fail("entry vanished", it->path().string());
        if (S_ISLNK(info.st_mode))
            fail("link made", it->path().string());
        if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode))
            fail("neither folder nor plain file", it->path().string());
        if (S_ISREG(info.st_mode) && info.st_nlink != 1)
            fail("hard link made", it->path().string());
        if (info.st_mode & (S_ISUID | S_ISGID))
            fail("setuid or setgid bit", it->path().string());
        if (S_ISREG(info.st_mode))
            bytes += std::uintmax_t(info.st_size);
    }
    return bytes;
}

void checkOutside(const fs::path &sentinel, const fs::path &target)
{
    for (const fs::directory_entry &e : fs::directory_iterator(base))
        if (e.path() != sentinel && e.path() != target && e.path().filename() != "archive")
            fail("written outside the folder", e.path().string());
    for (const fs::directory_entry &e : fs::directory_iterator(base / "archive"))
        if (e.path().filename().string().rfind("package", 0) != 0)
            fail("written beside the archive", e.path().string());
    std::ifstream in(sentinel, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct stat info;
    if (text != sentinelText || ::lstat(sentinel.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        (info.st_mode & 07777) != 0644)
        fail("sentinel changed", sentinel.string());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    // A bomb's file stops at 8 MiB with a write error instead of a signal.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {8u << 20, 8u << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/repository_archive_fuzz.XXXXXX";
    if (!mkdtemp(&pattern[0]))
        std::abort();
    base = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const char *const suffixes[] = {".zip", ".tar.xz", ".tar.xz", ".7z"};
    const int kind = data[0] & 3;
    std::string bytes = kind == 1 ? xzOf(data + 1, size - 1)
                                  : std::string(reinterpret_cast<const char *>(data + 1), size - 1);

    // Leftovers of the last input go first, the folder's own protection
    // included (an entry may have made a folder unwritable).
    std::error_code ec;
    for (fs::recursive_directory_iterator it(base, ec), end; it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(base, ec);
    fs::create_directories(base / "archive");
    const fs::path sentinel = base / "sentinel";
    {
        std::ofstream out(sentinel, std::ios::binary);
        out << sentinelText;
    }
    fs::permissions(sentinel, fs::perms(0644), ec);
    const fs::path archive = base / "archive" / (std::string("package") + suffixes[kind]);
    {
        std::ofstream out(archive, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    const fs::path target = base / "target";

    QStringList written;
    unpackArchive(QString::fromStdString(archive.string()), QString::fromStdString(target.string()), &written,
                  fuzzLimits());

    checkOutside(sentinel, target);
    std::uintmax_t total = 0;
    if (fs::exists(fs::symlink_status(target)))
        total = checkInside(target);
    for (const QString &name : written) {
        const std::string n = name.toStdString();
        if (n.empty() || n[0] == '/' || name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            fail("reported name not inside the folder", n);
    }
    checkSizeBounds(total, bytes.size());
    return 0;
}
