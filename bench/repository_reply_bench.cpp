// How long a large repository answer stands the GUI thread still: the
// client (parse on a pool thread, download written as it arrives) beside
// the plain way of reading the whole answer and parsing or writing it on
// the GUI thread. The reported time of each run is the longest gap between
// two ticks of a 1 ms timer on the GUI thread while the answer is handled,
// transfer included, with the GUI thread's CPU time within that gap
// (gap_cpu_ms). A 40 MB list answer and a 40 MB download, from the loopback
// test server.
#include "apps/repository/jsonreply.h"
#include "apps/repository/networkclient.h"
#include "apps/repository/repositoryform.h"
#include "apps/repository/testserver/repositorytestserver.h"
#include "core/util/filereplacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include <time.h>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

constexpr int kRows = 100000; // about 40 MB of JSON
constexpr std::size_t kDownloadSize = 40 * 1024 * 1024;

struct Repository
{
    RepositoryTestServer server;
    QTemporaryDir folder;
    int fileId = 0;

    Repository()
    {
        const std::string note(350, 'n');
        for (int i = 0; i < kRows; ++i)
            server.addRow("users", {{"email", "user" + std::to_string(i) + "@example.com"}, {"note", note}});
        const int package = server.addRow("packages", {{"name", "tools"}});
        fileId = server.addFile(package, "2024-01-01 00:00:00", "tools.tar.xz", std::string(kDownloadSize, 'x'));
    }
    QString target() const { return folder.path() + QStringLiteral("/tools.tar.xz"); }
};

Repository &repository()
{
    static int argc = 1;
    static char name[] = "repository_reply_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Repository instance;
    qInstallMessageHandler(quiet);
    return instance;
}

qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest time the loop went without a tick of a 1 ms timer, and the
// CPU time the GUI thread spent within it: a gap of little CPU time is the
// thread waiting for a core on a busy machine, not work of its own.
struct Gap
{
    double seconds = 0;
    double cpuSeconds = 0;
};

// Runs the event loop from start() until done holds.
Gap longestGap(const std::function<void()> &start, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 lastCpu = threadCpuNanoseconds();
    qint64 longest = 0;
    qint64 longestCpu = 0;
    QTimer ticker;
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNanoseconds();
        if (now - last > longest) {
            longest = now - last;
            longestCpu = cpu - lastCpu;
        }
        last = now;
        lastCpu = cpu;
    });
    clock.start();
    ticker.start();
    start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // One more tick: whatever the answer left to free counts as well.
    const qint64 finished = clock.nsecsElapsed();
    while (last <= finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return Gap{static_cast<double>(longest) / 1e9, static_cast<double>(longestCpu) / 1e9};
}

void report(benchmark::State &state, const Gap &gap)
{
    state.SetIterationTime(gap.seconds);
    state.counters["gap_cpu_ms"] = gap.cpuSeconds * 1e3;
}

// The whole answer read and handled on the GUI thread when it has come.
void plainPost(QNetworkAccessManager &manager, const QVariantMap &fields,
               const std::function<void(QNetworkReply *)> &finished)
{
    QHttpMultiPart *form = RepositoryForm::build(fields, QString(), nullptr);
    QNetworkReply *reply = manager.post(QNetworkRequest(RepositoryLocation::endpoint(
                                            QString::fromStdString(repository().server.baseUrl()))),
                                        form);
    form->setParent(reply);
    QObject::connect(reply, &QNetworkReply::finished, [reply, finished] {
        finished(reply);
        reply->deleteLater();
    });
}

QVariantMap listFields()
{
    return RepositoryForm::fields(QStringLiteral("users"), {{QStringLiteral("list"), 1}},
                                  QStringLiteral("user@example.com"), QStringLiteral("secret"));
}

void BM_ListAnswerThroughTheClient(benchmark::State &state)
{
    Repository &repo = repository();
    for (auto _ : state) {
        NetworkClient client(QString::fromStdString(repo.server.baseUrl()));
        client.setLogin(QStringLiteral("user@example.com"), QStringLiteral("secret"));
        int rows = 0;
        const Gap gap = longestGap(
            [&] {
                client.request(QStringLiteral("users"), {{QStringLiteral("list"), 1}},
                               [&](const NetworkResult &result) { rows = result.result.toList().size(); });
            },
            [&] { return rows > 0; });
        report(state, gap);
        if (rows != kRows)
            state.SkipWithError("wrong answer");
    }
}
BENCHMARK(BM_ListAnswerThroughTheClient)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_ListAnswerParsedOnTheGuiThread(benchmark::State &state)
{
    Repository &repo = repository();
    for (auto _ : state) {
        QNetworkAccessManager manager;
        int rows = 0;
        const Gap gap = longestGap(
            [&] {
                plainPost(manager, listFields(), [&](QNetworkReply *reply) {
                    const NetworkResult result = JsonReply::parse(reply->readAll(), QString());
                    rows = result.result.toList().size();
                });
            },
            [&] { return rows > 0; });
        report(state, gap);
        if (rows != kRows)
            state.SkipWithError("wrong answer");
    }
    (void)repo;
}
BENCHMARK(BM_ListAnswerParsedOnTheGuiThread)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_DownloadThroughTheClient(benchmark::State &state)
{
    Repository &repo = repository();
    for (auto _ : state) {
        NetworkClient client(QString::fromStdString(repo.server.baseUrl()));
        client.setLogin(QStringLiteral("user@example.com"), QStringLiteral("secret"));
        bool finished = false;
        bool ok = false;
        const Gap gap = longestGap(
            [&] {
                client.downloadFile(repo.target(), repo.fileId, [&](const NetworkResult &result) {
                    finished = true;
                    ok = result.ok;
                });
            },
            [&] { return finished; });
        report(state, gap);
        if (!ok || QFile(repo.target()).size() != static_cast<qint64>(kDownloadSize))
            state.SkipWithError("download failed");
    }
}
BENCHMARK(BM_DownloadThroughTheClient)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_DownloadWrittenWholeOnTheGuiThread(benchmark::State &state)
{
    Repository &repo = repository();
    for (auto _ : state) {
        QNetworkAccessManager manager;
        bool finished = false;
        bool ok = false;
        const QVariantMap fields = RepositoryForm::fields(QStringLiteral("fileDownload"),
                                                          {{QStringLiteral("id"), repo.fileId}},
                                                          QStringLiteral("user@example.com"), QStringLiteral("secret"));
        const Gap gap = longestGap(
            [&] {
                plainPost(manager, fields, [&](QNetworkReply *reply) {
                    const QByteArray body = reply->readAll();
                    FileReplacer replacer;
                    ok = replacer.write(QFile::encodeName(repo.target()).toStdString(), body.constData(),
                                        static_cast<std::size_t>(body.size()));
                    finished = true;
                });
            },
            [&] { return finished; });
        report(state, gap);
        if (!ok)
            state.SkipWithError("download failed");
    }
}
BENCHMARK(BM_DownloadWrittenWholeOnTheGuiThread)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace
