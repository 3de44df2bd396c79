#pragma once

#include <QString>

// What a 7z archive says its files unpack to, read from its headers alone.
// K7Zip decodes every file into memory while it opens an archive, so these
// sizes are checked against the limits before it is let near one.
//
// The reader is bounded: it reads and decodes at most maxHeader bytes of
// header, checks every count against the header bytes that remain before
// it keeps anything for it, and reports a broken, cut or inconsistent
// header instead of trusting it. A header packed with anything but LZMA or
// LZMA2 (as 7-Zip and K7Zip write it) is reported as unreadable too.
class SevenZipSizes
{
public:
    // The bytes the folders unpack to: for each, its largest coder output,
    // since a chain of coders holds every output in memory. Added up and
    // held at the top of the range rather than wrapped.
    qint64 unpacked = 0;
    // The packed bytes of the files, all within the archive.
    qint64 packed = 0;

    // False, with the reason in *error, when the headers cannot be read or
    // pass a bound.
    static bool read(const QString &archivePath, SevenZipSizes *sizes, QString *error);

    static constexpr qint64 maxHeader = 16 * 1024 * 1024;
};
