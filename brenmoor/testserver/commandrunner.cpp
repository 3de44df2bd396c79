/*
 * Executes one text command at a time, either by changing the shared ServerState or by calling the
 * client's callback. The push methods first parse all their arguments into a CORBA sequence and
 * only then fetch the callback, so a malformed entry means that nothing is sent. Helpers report
 * failure through a bool and an error text, which run() turns into the answer line. That line is
 * printed after the command's work, so a test that has read it knows the command is over.
 */
#include "brenmoor/testserver/commandrunner.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

// Keeps empty fields, so positions stay fixed: "7,0,4," gives four parts, the last one empty. An
// empty text gives one empty part.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Applied after the line has been split, so an encoded separator stays part of its text: "a%2Cb"
// is one field and becomes "a,b". A '%' with fewer than two characters behind it is kept as it is.
std::string percentDecoded(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Base 0 lets the prefix choose the base: "16", "0x10" and "020" are all 16. The whole text must
// be used up, so "12x" fails; `out` may have been written even then.
bool toNumber(const std::string &text, long long &out)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    out = std::strtoll(text.c_str(), &end, 0);
    return *end == '\0';
}

// Separate from toNumber() because the upper half of the unsigned 64-bit range does not fit a long
// long.
bool toUnsigned(const std::string &text, unsigned long long &out)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    out = std::strtoull(text.c_str(), &end, 0);
    return *end == '\0';
}

// Puts `text` into `any` as the basic type of `code` (or of "@N:").
bool fillAny(int code, std::string text, CORBA::Any &any, std::string &error)
{
    // The prefix changes only the local `code`; the caller's valueType keeps what the command
    // said. With value type 4, "@8:5" sends type 4 along with an any that holds a ULong 5. A text
    // that really starts with '@' has to be written with "%40".
    if (text.size() > 1 && text[0] == '@') {
        std::size_t colon = text.find(':');
        if (colon == std::string::npos) {
            error = "bad value " + text;
            return false;
        }
        code = std::atoi(text.substr(1, colon - 1).c_str());
        text = text.substr(colon + 1);
    }
    long long n = 0;
    unsigned long long u = 0;
    switch (code) {
    case 0:
        any <<= CORBA::Any::from_boolean(text == "true" || text == "1");
        return true;
    case 1:
        any <<= static_cast<CORBA::Float>(std::strtod(text.c_str(), nullptr));
        return true;
    case 2:
        any <<= static_cast<CORBA::Double>(std::strtod(text.c_str(), nullptr));
        return true;
    case 12:
        any <<= percentDecoded(text).c_str();
        return true;
    case 4:
    case 6:
    case 8:
    case 10:
        if (!toUnsigned(text, u))
            break;
        // The casts do not check the range: 300 under code 4 goes out as the octet 300 - 256 = 44.
        if (code == 4)
            any <<= CORBA::Any::from_octet(static_cast<CORBA::Octet>(u));
        else if (code == 6)
            any <<= static_cast<CORBA::UShort>(u);
        else if (code == 8)
            any <<= static_cast<CORBA::ULong>(u);
        else
            any <<= static_cast<CORBA::ULongLong>(u);
        return true;
    // Codes without a branch of their own are read as a Long. Empty text leaves the any untouched,
    // which only the codes handled here allow; the unsigned ones reject it.
    default:
        if (text.empty())
            return true; // an empty any
        if (!toNumber(text, n))
            break;
        if (code == 3)
            any <<= CORBA::Any::from_octet(static_cast<CORBA::Octet>(n));
        else if (code == 5)
            any <<= static_cast<CORBA::Short>(n);
        else if (code == 9)
            any <<= static_cast<CORBA::LongLong>(n);
        else
            any <<= static_cast<CORBA::Long>(n);
        return true;
    }
    error = "bad value " + text;
    return false;
}

// Falls back to a fixed word, since a null name must not reach std::string.
std::string exceptionName(const CORBA::Exception &e)
{
    return e._name() ? e._name() : "exception";
}

} // namespace

bool CommandRunner::run(const std::string &line)
{
    // Without a blank, find() gives npos and the whole line is the command. "hang GetTags" splits
    // into "hang" and "GetTags".
    std::string command = line.substr(0, line.find(' '));
    std::string arguments = line.size() > command.size() ? line.substr(command.size() + 1) : "";
    std::string error;
    bool ok = true;
    if (command == "exit") {
        // Answered here because returning false skips the common answer line at the end.
        ServerState::printLine("OK exit");
        return false;
    } else if (command == "tags") {
        ok = pushTags(arguments, error);
    } else if (command == "message") {
        ok = pushMessage(arguments, error);
    } else if (command == "nomessages") {
        ok = deliverMessages(KORVEX_ORB::SeqMessages(), error);
    } else if (command == "slave" || command == "master") {
        state_.setSlave(command == "slave");
    } else if (command == "hang") {
        state_.hang(arguments);
    } else if (command == "release") {
        state_.release(arguments);
    } else if (command == "counts") {
        // Printed before the OK, so the counts are already in the test's backlog when its
        // command() returns.
        ServerState::printLine(state_.countsLine());
    } else {
        ok = false;
        error = "unknown command";
    }
    ServerState::printLine(ok ? "OK " + command : "ERROR " + command + " " + error);
    return true;
}

bool CommandRunner::pushTags(const std::string &arguments, std::string &error)
{
    KORVEX_ORB::SeqTagsValue tags;
    std::istringstream in(arguments);
    std::string entry;
    while (in >> entry) {
        std::vector<std::string> f = split(entry, ',');
        // The first four fields are required. "7,0,4,42" becomes uid 7, tag type 0 and an octet
        // 42, with quality 192, time 0 and timeInvalid false filled in.
        if (f.size() < 4) {
            error = "bad tag " + entry;
            return false;
        }
        KORVEX_ORB::TagsValue tag;
        tag.uid = static_cast<CORBA::ULong>(std::strtoul(f[0].c_str(), nullptr, 0));
        tag.tagType = static_cast<CORBA::Octet>(std::atoi(f[1].c_str()));
        tag.valueType = static_cast<CORBA::Octet>(std::atoi(f[2].c_str()));
        if (!fillAny(tag.valueType, f[3], tag.value, error))
            return false;
        tag.quality = static_cast<CORBA::UShort>(f.size() > 4 ? std::atoi(f[4].c_str()) : 192);
        tag.time = f.size() > 5 ? std::strtoll(f[5].c_str(), nullptr, 0) : 0;
        tag.timeInvalid = f.size() > 6 && f[6] == "1";
        CORBA::ULong n = tags.length();
        // A CORBA sequence does not grow on assignment; its length has to be raised before the new
        // index is used.
        tags.length(n + 1);
        tags[n] = tag;
    }
    KORVEX_ORB::CallBackItemsAccessor_var callback = state_.itemsCallback();
    if (CORBA::is_nil(callback)) {
        error = "no callback";
        return false;
    }
    try {
        // A failing call, such as one to a client that has gone, becomes the reason of the ERROR
        // answer and the server keeps running.
        callback->onNewTags(tags);
    } catch (const CORBA::Exception &e) {
        error = exceptionName(e);
        return false;
    }
    return true;
}

bool CommandRunner::pushMessage(const std::string &arguments, std::string &error)
{
    std::istringstream in(arguments);
    long long id = 0, kind = 0, time1 = 0, time2 = 0;
    std::string word;
    std::vector<std::string> head;
    // i < 4 is tested before the read, so a fifth word stays in the stream for the parameter loop
    // below.
    for (int i = 0; i < 4 && in >> word; ++i)
        head.push_back(word);
    if (head.size() < 4 || !toNumber(head[0], id) || !toNumber(head[1], kind) || !toNumber(head[2], time1)
        || !toNumber(head[3], time2)) {
        error = "usage: message id kind time1 time2 [name=code:value ...]";
        return false;
    }
    KORVEX_ORB::SeqMessages messages;
    messages.length(1);
    // The reference stays valid because `messages` keeps its length of 1 from here on; only
    // item.params grows.
    KORVEX_ORB::MessageItem &item = messages[0];
    item.id = static_cast<CORBA::ULong>(id);
    // Out-of-range kinds are sent as they are, to try the receiver's check.
    item.kind = static_cast<KORVEX_ORB::MessageKind>(kind);
    item.time1 = time1;
    item.time2 = time2;
    while (in >> word) {
        std::size_t eq = word.find('=');
        // The search starts at the '=', so a colon inside the name does no harm: "a:b=4:1" has the
        // name "a:b", code 4 and value "1".
        std::size_t colon = word.find(':', eq == std::string::npos ? 0 : eq);
        if (eq == std::string::npos || colon == std::string::npos) {
            error = "bad parameter " + word;
            return false;
        }
        KORVEX_ORB::MessageParam param;
        param.name = percentDecoded(word.substr(0, eq)).c_str();
        param.valueType = static_cast<CORBA::Octet>(std::atoi(word.substr(eq + 1, colon - eq - 1).c_str()));
        if (!fillAny(param.valueType, word.substr(colon + 1), param.value, error))
            return false;
        CORBA::ULong n = item.params.length();
        item.params.length(n + 1);
        item.params[n] = param;
    }
    return deliverMessages(messages, error);
}

// Shared by "message" and "nomessages"; the latter passes an empty sequence, which is sent like
// any other.
bool CommandRunner::deliverMessages(const KORVEX_ORB::SeqMessages &messages, std::string &error)
{
    KORVEX_ORB::CallBackMessageAccessor_var callback = state_.messageCallback();
    if (CORBA::is_nil(callback)) {
        error = "no callback";
        return false;
    }
    try {
        callback->OnNewMessage(messages);
    } catch (const CORBA::Exception &e) {
        error = exceptionName(e);
        return false;
    }
    return true;
}
