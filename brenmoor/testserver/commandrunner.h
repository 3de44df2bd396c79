#pragma once

#include "brenmoor/testserver/serverstate.h"

#include <string>

// Runs one line command of the test server and answers it with
// "OK <command>" or "ERROR <command> <reason>" (the reason of a failed
// callback is the exception's name). Commands:
//   tags [uid,tagType,valueType,value[,quality[,time[,invalid]]] ...]
//       pushes one onNewTags call with these tag values (none: an empty
//       sequence)
//   message id kind time1 time2 [name=valueType:value ...]
//       pushes one OnNewMessage call with one message
//   nomessages   pushes one OnNewMessage call with an empty sequence
//   slave, master   changes the redundancy answer
//   hang OP, release OP   blocks / releases calls of operation OP
//   counts   answers "COUNTS OP=n ..." before its OK
//   exit
// A value is read as the basic type its value type code names; "@N:" in
// front makes the any hold type N instead, to send mismatched values.
// Texts and names are percent-decoded ("%20" is a blank, "%2C" a comma).
class CommandRunner
{
public:
    explicit CommandRunner(ServerState &state) : state_(state) {}

    // False once the command asked the server to exit.
    bool run(const std::string &line);

private:
    bool pushTags(const std::string &arguments, std::string &error);
    bool pushMessage(const std::string &arguments, std::string &error);
    bool deliverMessages(const KORVEX_ORB::SeqMessages &messages, std::string &error);

    ServerState &state_;
};
