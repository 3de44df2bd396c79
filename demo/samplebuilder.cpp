// Builds the demo's sample recording: the answer table that Kestrune serves
// as relay station 1 with two disturbance records, in the form of the
// reader's debug recordings.
//   korvex-demo-samplebuilder <comm folder>
#include "harrowind/fixture/relayfiles.h"

#include <QDir>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <comm folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const RelayFiles relay(1, RecordBuilder::sampleConfig(), RecordBuilder::demoRecords());
    if (!relay.writeRecordings(folder)) {
        std::fprintf(stderr, "cannot write the recordings\n");
        return 1;
    }
    return 0;
}
