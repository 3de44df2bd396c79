#pragma once

#include <string>

// The one catch ladder of the library's remote calls. Call from inside a
// catch block: rethrows the exception in flight, writes its line to
// standard error and returns the same text with its line end:
//   TRANSIENT        "Caught system exception TRANSIENT -- unable to contact the server."
//   SystemException  "Caught a CORBA::" + name
//   CORBA::Exception "Caught CORBA::Exception: " + name
//   omniORB::fatalException  "Caught omniORB::fatalException:" with file,
//                    line and message, on one line or (fatalOnFourLines)
//                    on four
//   anything else    "Unknown Exception: "
std::string reportCurrentException(bool fatalOnFourLines = false);
