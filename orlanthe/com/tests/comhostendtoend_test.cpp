// A host's whole session with the module: load, create a KorvexObject,
// follow a tag server in another process, write, stop, release, unload.

#include "orlanthe/com/host/comhost.h"
#include "orlanthe/com/platform/ansitext.h"
#include "orlanthe/com/platform/bstr.h"
#include "orlanthe/com/platform/iconnectionpoint.h"
#include "orlanthe/com/platform/iconnectionpointcontainer.h"
#include "orlanthe/com/platform/taskmemory.h"
#include "orlanthe/com/server/orlanthelib.h"
#include "orlanthe/com/tests/temporaryregistry.h"
#include "orlanthe/com/tests/waitingsink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string modulePath = KORVEX_ORLANTHE_MODULE;

// Passes the address of an interface pointer as the void ** that QueryInterface and createInstance
// fill. The cast checks nothing, so T must be the interface whose id goes into the same call.
template <class T>
void **out(T **p)
{
    return reinterpret_cast<void **>(p);
}

// The tag server process and its command lines.
class ServerPeer
{
public:
    // Wires the child's stdin and stdout to two pipes. If a pipe or the exec fails, line() answers
    // "<closed>", and the test stops at its check of the port line instead of hanging.
    ServerPeer()
    {
        int toPeer[2];
        int fromPeer[2];
        if (pipe(toPeer) != 0 || pipe(fromPeer) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toPeer[0], 0);
            dup2(fromPeer[1], 1);
            // The child must not keep the write end of its own stdin, or it would never see end of
            // file after the parent closes in_.
            close(toPeer[1]);
            close(fromPeer[0]);
            execl(KORVEX_TAGSERVER_PEER, KORVEX_TAGSERVER_PEER, static_cast<char *>(nullptr));
            // _exit skips the exit handlers and unwritten stdio buffers that fork copied from the
            // test process.
            _exit(127);
        }
        close(toPeer[0]);
        close(fromPeer[1]);
        in_ = fdopen(toPeer[1], "w");
        out_ = fdopen(fromPeer[0], "r");
    }
    // The peer is told to quit and its input is closed before waitpid. Waiting first would block
    // for good on a peer that is still reading commands.
    ~ServerPeer()
    {
        if (in_) {
            send("quit");
            fclose(in_);
        }
        if (out_)
            fclose(out_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    void send(const std::string &line)
    {
        fputs((line + "\n").c_str(), in_);
        // A stream on a pipe is fully buffered. Without the flush the command would stay in this
        // process while the next line() waits for its answer.
        fflush(in_);
    }
    std::string line()
    {
        char buffer[512];
        if (!out_ || !fgets(buffer, sizeof buffer, out_))
            return "<closed>";
        std::string text(buffer);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

private:
    pid_t pid_ = -1;
    FILE *in_ = nullptr;
    FILE *out_ = nullptr;
};

TEST(ComHostEndToEnd, AHostFollowsTagsWritesAndUnloads)
{
    TemporaryRegistry registry;
    ComHost host;
    ASSERT_NE(host.load(modulePath), nullptr) << host.error();
    using Function = HRESULT (*)();
    ASSERT_EQ(reinterpret_cast<Function>(host.symbol(modulePath, "DllRegisterServer"))(), S_OK);

    ServerPeer peer;
    const std::string portLine = peer.line();
    // For "port 50051", rfind finds the prefix at position 0 and substr(5) leaves "50051".
    ASSERT_EQ(portLine.rfind("port ", 0), 0u) << portLine;
    const int port = std::stoi(portLine.substr(5));
    ASSERT_NE(port, 0);

    IKorvexObject *object = nullptr;
    ASSERT_EQ(host.createInstance(CLSID_KorvexObject, nullptr, IID_IKorvexObject, out(&object)), S_OK);
    WaitingSink events;
    IConnectionPointContainer *container = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IConnectionPointContainer, out(&container)), S_OK);
    IConnectionPoint *point = nullptr;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IKorvexObjectEvents, &point), S_OK);
    DWORD cookie = 0;
    // The sink is advised before StartPLCConnection, so the first OnConnect cannot slip by unseen.
    ASSERT_EQ(point->Advise(events.sink(), &cookie), S_OK);

    BSTR address = AnsiText::toBstr("127.0.0.1");
    EXPECT_EQ(object->AddPLC_IP(address), S_OK);
    SysFreeString(address);
    EXPECT_EQ(object->SetCorbaInitPort(port), S_OK);
    EXPECT_EQ(object->ConnectToMasterOnly(VARIANT_FALSE), S_OK);
    ASSERT_EQ(object->StartPLCConnection(), S_OK);
    ASSERT_TRUE(events.waitFor(DISPID_OnConnect, 1));
    EXPECT_EQ(events.calls(DISPID_OnConnect)[0].arguments, std::vector<std::string>{"127.0.0.1"});

    // int32 (code 6) and string (code 12) tags, one update each.
    peer.send("push 10 6 192 1700000000000000 42");
    EXPECT_EQ(peer.line(), "ok");
    peer.send("push 11 12 224 1700000000000000 abc def");
    EXPECT_EQ(peer.line(), "ok");
    ASSERT_TRUE(events.waitFor(DISPID_OnChangeTags, 2));

    ITagConnector *connector = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_ITagConnector, out(&connector)), S_OK);
    const double time = double((1700000000000000LL + 11644473599000000LL) * 10);
    // Tag 10 goes in as code 6 with quality 192 and comes out as TagType 7 with quality 0. Tag 11
    // keeps its code 12, and its quality 224 becomes 8.
    struct Expected
    {
        std::uint32_t unique;
        std::int32_t type;
        VARTYPE vt;
        std::uint32_t quality;
    } expected[] = {{10, 7, VT_I4, 0}, {11, 12, VT_BSTR, 8}};
    for (const Expected &e : expected) {
        LONG count = 0;
        TComTagRefference2 *records = nullptr;
        // The limit of 1 yields one record per call, so the two pushed tags come out over two
        // rounds, in the order they were pushed.
        ASSERT_EQ(connector->GetChangedTags(1, &count, &records), S_OK);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(records[0].Unique, e.unique);
        EXPECT_EQ(records[0].TagType, e.type);
        EXPECT_EQ(records[0].Value.vt, e.vt);
        EXPECT_EQ(records[0].Quality, e.quality);
        // The host process keeps its zone; the shift is what remains.
        const double shift = double(records[0].WriteTime) - time;
        // One second is 10,000,000 ticks of 100 ns. Whole seconds of this size are exact in a
        // double, so the remainder can be compared with 0.0 directly.
        EXPECT_EQ(std::fmod(shift, 10000000.0), 0.0);
        EXPECT_EQ(double(records[0].DeviceTime), double(records[0].WriteTime));
        if (e.vt == VT_I4) {
            EXPECT_EQ(records[0].Value.lVal, 42);
        } else {
            EXPECT_EQ(AnsiText::fromBstr(records[0].Value.bstrVal), "abc def");
        }
        // The variant goes first: CoTaskMemFree releases the array alone and knows nothing of the
        // string that a record's variant owns.
        VariantClear(&records[0].Value);
        CoTaskMemFree(records);
    }

    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 3;
    VARIANT_BOOL written = VARIANT_FALSE;
    EXPECT_EQ(connector->WriteTag(5, value, &written), S_OK);
    EXPECT_EQ(written, VARIANT_TRUE);
    peer.send("writes 1");
    EXPECT_EQ(peer.line(), "5 11 3"); // float64
    EXPECT_EQ(peer.line(), "end");

    ASSERT_EQ(object->StopPLCConnection(), S_OK);
    ASSERT_TRUE(events.waitFor(DISPID_OnDisconnect, 1));
    EXPECT_EQ(events.calls(DISPID_OnDisconnect)[0].arguments,
              (std::vector<std::string>{"127.0.0.1", "connection error"}));

    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    point->Release();
    container->Release();
    connector->Release();
    object->Release();
    // The module reports S_OK only with its objects gone, so the releases above must come first.
    // The entry point is called before freeUnusedLibraries, since its address is invalid once the
    // module is unloaded.
    EXPECT_EQ(reinterpret_cast<Function>(host.symbol(modulePath, "DllCanUnloadNow"))(), S_OK);
    EXPECT_EQ(host.freeUnusedLibraries(), 1);
}

} // namespace
