// The program end to end, on the fixed relay port inside this test's private
// network namespace: a fake relay, the debug recordings, their replay through
// Kestrune, retention and failed transfers.
#include "harrowind/tests/fakerelay.h"
#include "testsupport/privatenetwork.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Evaluated while the program's globals are initialised, before the first test runs; SetUp asks
// the same function again to get the reason text for a skip.
const bool kPrivateNetwork = privateNetworkReady();

// The sequence number also decides the file names: the log lines expected below show sequence 3 as
// RE001.003 for the analog file and RE001.004 for the discrete one. A record thus takes two
// numbers, so records of one relay must not have adjacent ones.
RecordBuilder::Record recordAt(const QDateTime &t, uint16_t seq, size_t blocks = 3)
{
    // Seconds and milliseconds go in as one count within the minute: 7.250 s becomes 7250, and the
    // largest value is 59999.
    return RecordBuilder::sampleRecord(t.date().year(), t.date().month(), t.date().day(),
                                       t.time().hour(), t.time().minute(),
                                       t.time().second() * 1000 + t.time().msec(), seq, blocks);
}

// Record times are whole milliseconds of local time.
QDateTime daysAgo(double days)
{
    // The product is cut to whole milliseconds; 1.25 days are 108000000. The clock is read at each
    // call, so two calls with the same argument can differ. A test that needs a record's file name
    // must keep the value it built the record from.
    QDateTime t = QDateTime::currentDateTime().addMSecs(-qint64(days * 86400000.0));
    return t;
}

QString nameTime(const QDateTime &t)
{
    // All parts are zero padded, so 07:08:09.012 ends the name as 070809012. The fixed width makes
    // names sort by time, which the expected file lists rely on.
    return t.toString("yyyyMMddhhmmsszzz");
}

// A file that cannot be opened reads as empty, so a missing file equals an empty one. Tests that
// compare contents therefore compare the folder listings first. Line ends are kept as they are,
// since the file is not opened in text mode.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The folder must exist. A failed ASSERT returns from this helper alone; the calling test is
// marked as failed but goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Hidden files are left out of the listing, so a name that begins with a dot has to be checked by
// itself. A folder that does not exist gives an empty list.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// Each test gets a fresh fixture and so a temporary folder of its own, removed with everything in
// it at the end. The program under test runs inside a subfolder of it, and its settings, log and
// output are looked up there.
class HarrowindRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        // A skip here, like a failed ASSERT, keeps the test body from running.
        if (!privateNetworkReady(&why))
            GTEST_SKIP() << why;
        ASSERT_TRUE(tmp.isValid());
    }

    QString makeWorkdir(const QString &name, int days = 30, const QString &extra = QString())
    {
        const QString dir = tmp.path() + "/" + name;
        QDir().mkpath(dir);
        writeFile(dir + "/Harrowind.ini",
                  "[main]\r\nlogLevel=6\r\nfolder=out\r\ncount=1\r\nfinalReadTimeout=50\r\n"
                  "[device1]\r\nsubfolder=relay1\r\nip=127.0.0.1\r\nstation=1\r\ndays="
                      + QByteArray::number(days) + "\r\n" + extra.toLatin1());
        return dir;
    }

    // Blocks the test's thread until the program ends, for at most two minutes, and returns its
    // exit code. Standard error is discarded, so `out` holds standard output alone and can be
    // compared exactly.
    int run(const QString &workdir, const QStringList &args = {}, QByteArray *out = nullptr)
    {
        QProcess p;
        // The settings name the output folder as the relative path "out", so it is the working
        // directory that keeps the runs of different tests apart.
        p.setWorkingDirectory(workdir);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(QStringLiteral(HARROWIND_PROGRAM), args);
        EXPECT_TRUE(p.waitForFinished(120000));
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitCode();
    }

    QByteArray log(const QString &workdir) { return readFile(workdir + "/Harrowind.log"); }

    QTemporaryDir tmp;
};

TEST_F(HarrowindRunTest, DebugRunReplayedThroughKestruneGivesTheSameOutput)
{
    const QDateTime t1 = daysAgo(2.5);
    const QDateTime t2 = daysAgo(1.25);
    RelayFiles files(1, RecordBuilder::sampleConfig(), {recordAt(t1, 10), recordAt(t2, 12)});
    const QString a = makeWorkdir("a");
    // The recordings need this folder to be there beforehand: a debug run without comm/ writes
    // none, as DeviceArgumentSelectsOneRelay checks.
    QDir().mkpath(a + "/comm");
    {
        // The inner block ends the relay's life before Kestrune starts, because run b reaches
        // Kestrune at the same address.
        FakeRelay relay(files);
        ASSERT_TRUE(relay.startListening());
        EXPECT_EQ(run(a, {"1"}), 0);
    }
    const QString outA = a + "/out/relay1";
    EXPECT_EQ(filesIn(outA), QStringList({"osc_" + nameTime(t1) + ".cfg", "osc_" + nameTime(t1) + ".dat",
                                          "osc_" + nameTime(t2) + ".cfg", "osc_" + nameTime(t2) + ".dat"}));
    // Eight exchanges with two files each: the configuration, the directory, an analog (TI) and a
    // discrete (TS) file for both records, and two spa messages.
    EXPECT_EQ(filesIn(a + "/comm"),
              QStringList({"config.in", "config.out", "dir.in", "dir.out", "recordTI_0.in",
                           "recordTI_0.out", "recordTI_1.in", "recordTI_1.out", "recordTS_0.in",
                           "recordTS_0.out", "recordTS_1.in", "recordTS_1.out", "spa2.in",
                           "spa2.out", "spa4.in", "spa4.out"}));
    // The recordings are hex text and are decoded before the comparison; fromHex skips characters
    // that are not hex digits.
    EXPECT_EQ(QByteArray::fromHex(readFile(a + "/comm/spa2.in")), ">1R998F2:XX\r");

    // Kestrune from a folder of its own with the recordings beside it.
    const QString k = tmp.path() + "/k";
    QDir().mkpath(k + "/comm");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTRUNE_PROGRAM), k + "/kestrune"));
    for (const QString &f : filesIn(a + "/comm"))
        ASSERT_TRUE(QFile::copy(a + "/comm/" + f, k + "/comm/" + f));
    // No working directory is set for this process, unlike in run(), so it has to find the
    // recordings by its own location.
    QProcess kestrune;
    kestrune.setStandardErrorFile(QProcess::nullDevice());
    kestrune.start(k + "/kestrune", QStringList());
    ASSERT_TRUE(kestrune.waitForStarted(10000));
    // A started process need not be listening yet, so connections are tried until one succeeds.
    // The deadline is checked between attempts, each of which may wait a second. The probing
    // socket is closed at the end of its pass, before run b connects.
    QDeadlineTimer deadline(20000);
    bool up = false;
    while (!up && !deadline.hasExpired()) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, 7001);
        up = s.waitForConnected(1000);
        if (!up)
            QThread::msleep(20);
    }
    ASSERT_TRUE(up);

    const QString b = makeWorkdir("b");
    EXPECT_EQ(run(b), 0);
    const QString outB = b + "/out/relay1";
    // An ASSERT, because the loop below takes its names from outA and a file missing from outB
    // would read as empty.
    ASSERT_EQ(filesIn(outB), filesIn(outA));
    for (const QString &f : filesIn(outA))
        EXPECT_EQ(readFile(outB + "/" + f), readFile(outA + "/" + f)) << f.toStdString();
    EXPECT_TRUE(log(b).contains(" newRecord:"));

    // A second run finds both records on disk and downloads nothing.
    EXPECT_EQ(run(b), 0);
    // The log holds the latest run alone; with appended logs the first run's newRecord line would
    // still be found here.
    EXPECT_FALSE(log(b).contains(" newRecord:"));
    EXPECT_TRUE(log(b).contains("IndexTable:"));
    EXPECT_EQ(filesIn(outB), filesIn(outA));
    // Kestrune is ended by force and then waited for. When an ASSERT above leaves the test early,
    // QProcess's destructor kills it instead.
    kestrune.kill();
    kestrune.waitForFinished(10000);
}

TEST_F(HarrowindRunTest, RetentionKeepsAndRemovesTheRightFiles)
{
    // With days set to 10 the cutoff lies between `old` and the other times. The newest record on
    // disk, `kept`, is the bound for downloads: `before` and `same` must not be fetched, although
    // both are within the ten days, and `fresh` must be.
    const QDateTime old = daysAgo(40);
    const QDateTime kept = daysAgo(2);
    const QDateTime before = daysAgo(5);   // newer than the cutoff, older than the bound
    const QDateTime same = kept.addMSecs(600);  // within a second of the bound
    const QDateTime fresh = daysAgo(1);
    RelayFiles files(1, RecordBuilder::sampleConfig(),
                     {recordAt(before, 1), recordAt(same, 3), recordAt(fresh, 5)});
    const QString w = makeWorkdir("w", 10);
    const QString out = w + "/out/relay1";
    QDir().mkpath(out);
    // The last three names resemble a record in part: the ending, the prefix with the ending but
    // no time, or neither. They must survive, as their age cannot be told from the name.
    for (const QString &name : {"osc_" + nameTime(old) + ".cfg", "osc_" + nameTime(old) + ".dat",
                                "osc_" + nameTime(kept) + ".cfg", "osc_" + nameTime(kept) + ".dat",
                                QString("notes.cfg"), QString("osc_x.dat"), QString("keep.txt")})
        writeFile(out + "/" + name, "x");
    // A record's temporary file that a crashed run left behind.
    const QString leftover = out + "/.osc_" + nameTime(kept) + ".dat.replacing-Xy12Z9";
    // Its time is only two days back, so it cannot go by age; it must be recognised as a leftover.
    // The leading dot hides it from filesIn, hence the separate check at the end.
    writeFile(leftover, "half a record");
    FakeRelay relay(files);
    ASSERT_TRUE(relay.startListening());
    EXPECT_EQ(run(w), 0);
    EXPECT_EQ(filesIn(out),
              QStringList({"keep.txt", "notes.cfg", "osc_" + nameTime(kept) + ".cfg",
                           "osc_" + nameTime(kept) + ".dat", "osc_" + nameTime(fresh) + ".cfg",
                           "osc_" + nameTime(fresh) + ".dat", "osc_x.dat"}));
    EXPECT_FALSE(QFile::exists(leftover));
}

TEST_F(HarrowindRunTest, FailedTransfersWriteNoRecord)
{
    const QDateTime t1 = daysAgo(3);
    const QDateTime t2 = daysAgo(2);
    RecordBuilder::Record bad = recordAt(daysAgo(1), 20);
    // The bad record sits between two good ones, so the run has to get past it to reach the third.
    bad.analog.month = 13;                      // no such date
    RelayFiles files(1, RecordBuilder::sampleConfig(), {recordAt(t1, 1), bad, recordAt(t2, 3)});

    // `records` is compared with the number of files in the output folder, so one written record
    // counts as 2, its .cfg and .dat. A `shortConfig` of 0 leaves the configuration file whole.
    struct Fault { const char *what; std::string name; bool noStatus; int shortConfig;
                   int records; const char *logText; };
    // The first three faults strike before any record is read, so nothing is written. The last
    // strikes at the third record: by then the first is on disk and the one with month 13 has been
    // skipped.
    const Fault faults[] = {
        {"config without status", files.configName(), true, 0, 0,
         "Transfer of config001.000 failed: answer without status."},
        {"short config", "", false, 1225, 0,
         "Transfer of config001.000 failed: incomplete answer: 1225 bytes, not 1226 bytes."},
        {"directory without status", files.directoryName(), true, 0, 0,
         "Transfer of directory001.000 failed"},
        {"second discrete file", files.discreteName(files.records[2]), true, 0, 2,
         "Transfer of RE001.004 failed"},
    };
    for (const Fault &f : faults) {
        // The index in the table names the folder, f0 to f3, so no run sees the output or log of
        // another.
        const QString w = makeWorkdir(QString("f%1").arg(&f - faults));
        FakeRelay relay(files);
        if (f.noStatus)
            relay.setWithoutStatus(f.name);
        if (f.shortConfig) {
            // Works on a copy cut from 1226 to 1225 bytes; `files` itself stays whole for the
            // faults that follow.
            std::vector<char> c = files.files[files.configName()];
            c.resize(size_t(f.shortConfig));
            relay.setFile(files.configName(), c);
        }
        ASSERT_TRUE(relay.startListening());
        EXPECT_EQ(run(w), 3) << f.what;
        const QStringList written = filesIn(w + "/out/relay1");
        EXPECT_EQ(written.size(), f.records) << f.what;
        for (const QString &name : written)
            EXPECT_FALSE(name.endsWith(".part")) << f.what;
        EXPECT_TRUE(log(w).contains(f.logText)) << f.what << "\n" << log(w).toStdString();
        // This is the one fault whose run gets as far as the invalid date.
        if (f.records == 2) {
            // The invalid date was skipped with a failure line, not written.
            EXPECT_TRUE(log(w).contains("Record with invalid date skipped"));
            EXPECT_TRUE(written.contains("osc_" + nameTime(t1) + ".cfg"));
        }
    }
}

TEST_F(HarrowindRunTest, FailedComtradeWriteIsLoggedAndStopsTheRelay)
{
    RelayFiles files(1, RecordBuilder::sampleConfig(), {recordAt(daysAgo(1), 1)});
    const QString w = makeWorkdir("cw");
    // The output folder cannot be made: a file stands in its place.
    QDir().mkpath(w + "/out");
    writeFile(w + "/out/relay1", "not a folder");
    FakeRelay relay(files);
    ASSERT_TRUE(relay.startListening());
    EXPECT_EQ(run(w), 3);
    // The path appears in the log as the settings give it, relative to the working directory.
    EXPECT_TRUE(log(w).contains("Writing out/relay1/osc_")) << log(w).toStdString();
    EXPECT_EQ(filesIn(w + "/out"), QStringList{"relay1"});
}

TEST_F(HarrowindRunTest, WithoutSettingsFileExitsWithOne)
{
    // The folder is made by hand, since makeWorkdir would put a settings file into it.
    const QString w = tmp.path() + "/empty";
    QDir().mkpath(w);
    QByteArray out;
    EXPECT_EQ(run(w, {}, &out), 1);
    EXPECT_EQ(out, "could not find Harrowind.ini\n");
    EXPECT_FALSE(QFile::exists(w + "/Harrowind.log"));
}

TEST_F(HarrowindRunTest, RunThatLoggedNothingLeavesTheOldLog)
{
    // No relay listens: the only line, " Connection failed.", is level 3.
    const QString w = makeWorkdir("quiet");
    const QString ini = w + "/Harrowind.ini";
    writeFile(ini, readFile(ini).replace("logLevel=6", "logLevel=2"));
    writeFile(w + "/Harrowind.log", "an earlier run\r\n");
    // The exit status reports the failure even when the log level hides its message. The earlier
    // log must survive, so a run may not empty the file before it has a line to write.
    EXPECT_EQ(run(w), 3);
    EXPECT_EQ(log(w), "an earlier run\r\n");

    writeFile(ini, readFile(ini).replace("logLevel=2", "logLevel=3"));
    EXPECT_EQ(run(w), 3);
    EXPECT_TRUE(log(w).contains("127.0.0.1:  Connection failed.\r\n")) << log(w).toStdString();
    EXPECT_TRUE(log(w).endsWith("failed: connection refused.\r\n")) << log(w).toStdString();
    // Once a line is logged, the old content is replaced and not added to.
    EXPECT_FALSE(log(w).contains("an earlier run"));
}

// Records of 40 blocks (1920 samples): an analog answer of 30960 bytes.
RecordBuilder::Record longRecordAt(const QDateTime &t, uint16_t seq)
{
    // A block is 774 bytes and 48 samples: 40 x 774 = 30960 and 40 x 48 = 1920.
    return recordAt(t, seq, 40);
}

TEST_F(HarrowindRunTest, AnswersInBurstsGiveWholeRecordsAndTheRunShowsItsProgress)
{
    const QDateTime t1 = daysAgo(2);
    const QDateTime t2 = daysAgo(1);
    RelayFiles files(1, RecordBuilder::sampleConfig(), {longRecordAt(t1, 1), longRecordAt(t2, 3)});
    const QString w = makeWorkdir("burst");
    // The limit is raised well above the 50 ms pauses between bursts; the default of makeWorkdir
    // is just as long as such a pause, so an answer could be taken as finished halfway.
    writeFile(w + "/Harrowind.ini", readFile(w + "/Harrowind.ini").replace("finalReadTimeout=50", "finalReadTimeout=1000"));
    FakeRelay relay(files);
    // An analog answer arrives in three pieces: two of 13000 bytes and the rest.
    relay.setBursts(13000, 50);
    ASSERT_TRUE(relay.startListening());
    QByteArray out;
    EXPECT_EQ(run(w, {}, &out), 0);
    const QString dir = w + "/out/relay1";
    for (const QDateTime &t : {t1, t2}) {
        const QByteArray cfg = readFile(dir + "/osc_" + nameTime(t) + ".cfg");
        // In a COMTRADE .cfg the sampling rate line ends with the number of the last sample, and
        // the .dat file in text form has one line per sample. Both must come to 1920, or part of
        // the answer was lost.
        EXPECT_TRUE(cfg.contains(",1920\r\n")) << cfg.toStdString();
        EXPECT_EQ(readFile(dir + "/osc_" + nameTime(t) + ".dat").count('\n'), 1920);
    }
    EXPECT_FALSE(log(w).contains("failed")) << log(w).toStdString();
    EXPECT_TRUE(out.contains("[device1] 127.0.0.1\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("2 records on the relay\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("  written out/relay1/osc_" + nameTime(t2).toLatin1() + ".cfg and .dat\n"))
        << out.toStdString();
}

TEST_F(HarrowindRunTest, FilesWithATailGiveTheSameRecordsAlsoFromABurstyRelay)
{
    // Records of 10 blocks: analog answers of 7740 bytes, several bursts.
    const QDateTime t1 = daysAgo(2);
    const QDateTime t2 = daysAgo(1);
    const RelayFiles files(1, RecordBuilder::sampleConfig(), {recordAt(t1, 1, 10), recordAt(t2, 3, 10)});
    const QString plain = makeWorkdir("plain");
    {
        // This run without tails or bursts gives the reference output for the comparisons below.
        FakeRelay relay(files);
        ASSERT_TRUE(relay.startListening());
        EXPECT_EQ(run(plain), 0);
    }
    const QString plainOut = plain + "/out/relay1";
    const QStringList written = filesIn(plainOut);
    ASSERT_EQ(written.size(), 4);

    // Bytes after the last whole index entry, analog block and change record.
    RelayFiles tailed = files;
    tailed.files[files.directoryName()].push_back('\x7f');
    // Guards the premise that the directory was 100 bytes long before the extra byte.
    ASSERT_EQ(tailed.files[files.directoryName()].size(), 101u);
    for (const RecordBuilder::Record &r : files.records) {
        std::vector<char> &analog = tailed.files[files.analogName(r)];
        // 100 bytes are less than a block of 774, so they must be dropped and not read as further
        // samples.
        analog.insert(analog.end(), 100, '\x55');
        std::vector<char> &discrete = tailed.files[files.discreteName(r)];
        discrete.insert(discrete.end(), 3, '\x01');
    }
    // 1000-byte bursts 50 ms apart; 5000 bytes, a pause, the rest.
    struct Case { const char *what; size_t burstBytes; };
    // With its tail an analog answer has 7840 bytes: eight bursts in the first case, two pieces of
    // 5000 and 2840 bytes in the second. The text in `what` also names the working folder.
    for (const Case &c : {Case{"bursts", 1000}, Case{"pause", 5000}}) {
        const QString w = makeWorkdir(c.what);
        writeFile(w + "/Harrowind.ini", readFile(w + "/Harrowind.ini")
                                            .replace("finalReadTimeout=50", "finalReadTimeout=400"));
        FakeRelay relay(tailed);
        relay.setBursts(c.burstBytes, 50);
        ASSERT_TRUE(relay.startListening());
        QByteArray out;
        EXPECT_EQ(run(w, {}, &out), 0) << c.what << "\n" << out.toStdString();
        EXPECT_TRUE(out.contains("2 records on the relay\n")) << c.what << "\n" << out.toStdString();
        // The names are joined into one string so that a mismatch prints readably; the loop below
        // depends on them being equal.
        ASSERT_EQ(filesIn(w + "/out/relay1").join(' ').toStdString(), written.join(' ').toStdString())
            << c.what << "\n" << log(w).toStdString();
        for (const QString &f : written)
            EXPECT_EQ(readFile(w + "/out/relay1/" + f), readFile(plainOut + "/" + f))
                << c.what << " " << f.toStdString();
    }
}

TEST_F(HarrowindRunTest, ARelayThatFailsShowsInTheExitStatusAfterTheOthersAreRead)
{
    const QDateTime t = daysAgo(1);
    RelayFiles files(1, RecordBuilder::sampleConfig(), {recordAt(t, 1)});
    const QString w = tmp.path() + "/two";
    QDir().mkpath(w);
    // Nothing listens on 127.0.0.2: the relay listens on 127.0.0.1 alone.
    writeFile(w + "/Harrowind.ini",
              "[main]\r\nlogLevel=6\r\nfolder=out\r\ncount=2\r\nfinalReadTimeout=50\r\n"
              "[device1]\r\nsubfolder=down\r\nip=127.0.0.2\r\nstation=1\r\ndays=5\r\n"
              "[device2]\r\nsubfolder=up\r\nip=127.0.0.1\r\nstation=1\r\ndays=5\r\n");
    FakeRelay relay(files);
    ASSERT_TRUE(relay.startListening());
    // The relay that fails comes first in the settings, so the second one's files show that the
    // run went on after the failure.
    EXPECT_EQ(run(w), 3);
    EXPECT_EQ(filesIn(w + "/out/up"), QStringList({"osc_" + nameTime(t) + ".cfg", "osc_" + nameTime(t) + ".dat"}));
    EXPECT_TRUE(filesIn(w + "/out/down").isEmpty());
    // Run alone, each relay gives its own status: the failure of device1 does not count when
    // device2 is selected.
    EXPECT_EQ(run(w, {"device2"}), 0);
    EXPECT_EQ(run(w, {"device1"}), 3);
}

TEST_F(HarrowindRunTest, RelayClosingMidRecordWritesNothingForItAndTheNextRunFetchesIt)
{
    const QDateTime t1 = daysAgo(2);
    const QDateTime t2 = daysAgo(1);
    RelayFiles files(1, RecordBuilder::sampleConfig(), {longRecordAt(t1, 1), longRecordAt(t2, 3)});
    const QString w = makeWorkdir("closing");
    const QString dir = w + "/out/relay1";
    {
        FakeRelay relay(files);
        // The second record's analog file stops after two whole blocks.
        relay.setCloseAfter(files.analogName(files.records[1]), 5 + 2 * 774);
        ASSERT_TRUE(relay.startListening());
        QByteArray out;
        EXPECT_EQ(run(w, {}, &out), 3);
        // Nothing may be left under the second record's name: records no newer than the newest one
        // on disk are not fetched, so a partial file would keep the next run from reading it.
        EXPECT_EQ(filesIn(dir), QStringList({"osc_" + nameTime(t1) + ".cfg", "osc_" + nameTime(t1) + ".dat"}));
        EXPECT_TRUE(log(w).contains("Transfer of RE001.003 failed: connection closed by the relay after 1553 bytes."))
            << log(w).toStdString();
        EXPECT_TRUE(out.contains("failed: Transfer of RE001.003")) << out.toStdString();
    }
    FakeRelay relay(files);
    ASSERT_TRUE(relay.startListening());
    EXPECT_EQ(run(w), 0);
    EXPECT_EQ(filesIn(dir).size(), 4);
    EXPECT_TRUE(readFile(dir + "/osc_" + nameTime(t2) + ".cfg").contains(",1920\r\n"));
}

TEST_F(HarrowindRunTest, HelpAndUnknownArgumentsTouchNoFile)
{
    RelayFiles files(1, RecordBuilder::sampleConfig(), {recordAt(daysAgo(1), 1)});
    const QString w = makeWorkdir("args", 10);
    const QString dir = w + "/out/relay1";
    QDir().mkpath(dir);
    // Forty days against a limit of ten: a run that got as far as pruning would delete this file.
    // Together with a relay that has a record to offer, it shows whether the arguments are refused
    // before any work starts.
    const QString old = "osc_" + nameTime(daysAgo(40)) + ".cfg";
    writeFile(dir + "/" + old, "x");
    FakeRelay relay(files);
    ASSERT_TRUE(relay.startListening());
    struct Case { QStringList args; int code; };
    // "1" and "device1" are valid alone, as other tests show; a second argument makes them an
    // error, and so does a number other than 1.
    for (const Case &c : {Case{{"--help"}, 0}, Case{{"-h"}, 0}, Case{{"--bogus"}, 2},
                          Case{{"2"}, 2}, Case{{"1", "extra"}, 2}, Case{{"device1", "x"}, 2}}) {
        QByteArray out;
        EXPECT_EQ(run(w, c.args, &out), c.code) << c.args.join(' ').toStdString();
        if (c.code == 0) {
            EXPECT_TRUE(out.startsWith("Usage: harrowind")) << out.toStdString();
            EXPECT_TRUE(out.contains("3 a relay's run failed")) << out.toStdString();
        }
        EXPECT_EQ(filesIn(dir), QStringList{old}) << c.args.join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(w + "/Harrowind.log"));
    }
    // Checked after all cases, so it covers the runs with help as well as those with wrong
    // arguments.
    EXPECT_TRUE(relay.requests().empty());
}

TEST_F(HarrowindRunTest, CountNamingAMissingGroupIsAnError)
{
    const QString w = makeWorkdir("count");
    writeFile(w + "/Harrowind.ini", readFile(w + "/Harrowind.ini").replace("count=1", "count=2"));
    // What the missing group's defaults (days 0, no subfolder) would prune.
    QDir().mkpath(w + "/out/relay1");
    const QString recent = "osc_" + nameTime(daysAgo(1)) + ".cfg";
    writeFile(w + "/out/" + recent, "x");
    writeFile(w + "/out/relay1/" + recent, "x");
    // No relay listens, so a run that tried to connect would return 3. Status 1 and the absence of
    // a log show that the settings are refused before device1 is handled.
    EXPECT_EQ(run(w), 1);
    EXPECT_TRUE(QFile::exists(w + "/out/" + recent));
    EXPECT_TRUE(QFile::exists(w + "/out/relay1/" + recent));
    EXPECT_FALSE(QFile::exists(w + "/Harrowind.log"));
}

TEST_F(HarrowindRunTest, DeviceArgumentSelectsOneRelay)
{
    RelayFiles files(1, RecordBuilder::sampleConfig(), {recordAt(daysAgo(1), 1)});
    const QString w = tmp.path() + "/sel";
    QDir().mkpath(w);
    // After the C++ escapes the folder line reads "out" followed by two backslashes; the output
    // must still land in the plain folder out.
    writeFile(w + "/Harrowind.ini",
              "[main]\r\nlogLevel=6\r\nfolder=out\\\\\r\ncount=3\r\nfinalReadTimeout=50\r\n"
              "[device1]\r\nsubfolder=one\r\nip=127.0.0.1\r\nstation=1\r\ndays=5\r\n"
              "[device2]\r\nsubfolder=two\r\nip=127.0.0.1\r\nstation=1\r\ndays=5\r\n"
              "[device3]\r\nsubfolder=three\r\nip=127.0.0.1\r\nstation=1\r\ndays=5\r\n");
    FakeRelay relay(files);
    ASSERT_TRUE(relay.startListening());
    EXPECT_EQ(run(w, {"device2"}), 0);
    // The folders of the relays that were not selected are not even created.
    EXPECT_EQ(QDir(w + "/out").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"two"});
    EXPECT_EQ(filesIn(w + "/out/two").size(), 2);
    // Debug mode without comm/: records written, no dumps.
    EXPECT_EQ(run(w, {"1"}), 0);
    EXPECT_FALSE(QDir(w + "/comm").exists());
    EXPECT_EQ(filesIn(w + "/out/one").size(), 2);
}

} // namespace
