#pragma once

#include <QString>

// One file to download into the cache. A request with an empty title stands
// for the package list itself in error messages.
struct DownloadRequest
{
    int fileId = 0;
    QString title;
    QString target;
};
