#pragma once

#include "apps/repository/networkresult.h"

#include <QByteArray>
#include <QString>

// Turns the body of a repository answer into a NetworkResult: the JSON
// object's "code" (true, a non-zero number or a text other than "", "0" and
// "false"), "errorText" and "result", numbers as doubles.
//
// Pure and thread-safe: the client runs it off the GUI thread, since a
// large answer takes seconds to parse.
class JsonReply
{
public:
    // contentType is the answer's Content-Type header, named in the debug
    // line written for a body that is no JSON object. That line gives the
    // body's size and kind only: rows of some tables hold passwords.
    static NetworkResult parse(const QByteArray &body, const QString &contentType);
};
