#pragma once

#include <QString>

// Makes path a folder that only this user may enter (mode 0700), or checks
// that the one already there is such a folder of this user's, narrowing its
// mode when it is wider. A link, another user's folder or a file in its
// place is refused: a shared temporary folder is open to everyone, and what
// lands there must not be readable or replaceable by others. False with
// the reason in error when the folder cannot be had.
bool makePrivateFolder(const QString &path, QString *error);
