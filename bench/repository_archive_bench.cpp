// unpackArchive checks every stored name before it extracts, which reads a
// tar.xz a second time, and reads zip archives through libzip; the plain
// alternative is KArchive's own copyTo() of the whole tree.
#include "apps/repository/packagearchive.h"

#include <KArchive>
#include <KArchiveDirectory>
#include <KTar>
#include <KZip>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// The input of all four benchmarks: 200 files of 50 KiB in ten folders, about 10 MB, packed once
// as tar.xz and once as zip. The temporary folder, with the archives in it, is removed when the
// object is destroyed.
struct Package
{
    QTemporaryDir folder;
    QString tarXz;
    QString zip;

    Package()
    {
        const QString source = folder.path() + "/source";
        QStringList names;
        // The fixed seed gives the same bytes, and so the same work, in every run.
        std::mt19937 random(7);
        for (int i = 0; i < 200; ++i) {
            // File 57 becomes dir7/file57.bin; section() below cuts out the folder part, dir7.
            const QString name = QStringLiteral("dir%1/file%2.bin").arg(i % 10).arg(i);
            QDir().mkpath(source + "/" + name.section('/', 0, 0));
            QByteArray bytes(50 * 1024, '\0');
            // Half noise, half text: compresses the way binaries do.
            for (int b = 0; b < bytes.size(); ++b)
                bytes[b] = b % 2 ? static_cast<char>(random()) : static_cast<char>('a' + b % 26);
            QFile file(source + "/" + name);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            names << name;
        }
        tarXz = folder.path() + "/package.tar.xz";
        zip = folder.path() + "/package.zip";
        makeArchive(tarXz, source, names, 1);
        makeArchive(zip, source, names, 0);
    }
};

Package &package()
{
    static Package instance;
    return instance;
}

// Removes what the previous round unpacked, with the clock stopped so that deleting is not
// measured. It returns a path that does not exist yet. Call it only inside the benchmark loop,
// where the timer is running.
QString freshTarget(benchmark::State &state)
{
    state.PauseTiming();
    const QString target = package().folder.path() + "/target";
    QDir(target).removeRecursively();
    state.ResumeTiming();
    return target;
}

void BM_UnpackArchiveTarXz(benchmark::State &state)
{
    for (auto _ : state)
        if (!unpackArchive(package().tarXz, freshTarget(state)))
            state.SkipWithError("unpack failed");
}
BENCHMARK(BM_UnpackArchiveTarXz)->Unit(benchmark::kMillisecond);

void BM_KTarCopyTo(benchmark::State &state)
{
    for (auto _ : state) {
        const QString target = freshTarget(state);
        KTar tar(package().tarXz, QStringLiteral("application/x-xz"));
        // directory() is reached only if open() succeeded, as the || stops at the first failure.
        if (!tar.open(QIODevice::ReadOnly) || !tar.directory()->copyTo(target))
            state.SkipWithError("copy failed");
    }
}
BENCHMARK(BM_KTarCopyTo)->Unit(benchmark::kMillisecond);

void BM_UnpackArchiveZip(benchmark::State &state)
{
    for (auto _ : state)
        if (!unpackArchive(package().zip, freshTarget(state)))
            state.SkipWithError("unpack failed");
}
BENCHMARK(BM_UnpackArchiveZip)->Unit(benchmark::kMillisecond);

void BM_KZipCopyTo(benchmark::State &state)
{
    for (auto _ : state) {
        const QString target = freshTarget(state);
        // Opened anew each round, so reading the archive's index is timed along with the
        // extraction.
        KZip zip(package().zip);
        if (!zip.open(QIODevice::ReadOnly) || !zip.directory()->copyTo(target))
            state.SkipWithError("copy failed");
    }
}
BENCHMARK(BM_KZipCopyTo)->Unit(benchmark::kMillisecond);

} // namespace
