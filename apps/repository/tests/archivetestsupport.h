#pragma once

#include "apps/repository/archivelimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <string>

// Helpers of the archive tests.
inline QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Limits lowered so that a few megabytes stand for the gigabytes of a
// real bomb.
inline ArchiveLimits smallLimits()
{
    ArchiveLimits limits;
    limits.maxUnpackedSize = 1024 * 1024;
    limits.ratioFrom = 256 * 1024;
    limits.maxRatio = 200;
    limits.maxInMemory = 1024 * 1024;
    return limits;
}
