// The connection object and its tag connector against a real tag server on
// loopback: events, the batch queue, the records and tag writes.

#include "orlanthe/com/platform/ansitext.h"
#include "orlanthe/com/platform/bstr.h"
#include "orlanthe/com/platform/iconnectionpointcontainer.h"
#include "orlanthe/com/platform/taskmemory.h"
#include "orlanthe/com/server/comobjectroot.h"
#include "orlanthe/com/server/korvexobject.h"
#include "orlanthe/com/server/tagconnector.h"
#include "orlanthe/com/tests/waitingsink.h"
#include "orlanthe/connection/grpcmainobjectsingleton.h"
#include "orlanthe/tests/testtagserver.h"
#include "tagcommon/tagtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

namespace proto = korvex::scadaserver::proto;
using namespace std::chrono_literals;
using Korvex::GrpcMainObjectSingleton;

// createInstance and QueryInterface return interfaces through void**; this keeps the cast in one
// place.
template <class T>
void **out(T **p)
{
    return reinterpret_cast<void **>(p);
}

// Drops the container and the point once the sink is advised, leaving only the connection itself.
// The callers here ignore the cookie, so the sink stays connected for as long as the object lives.
DWORD advise(IUnknown *object, IUnknown *sink)
{
    IConnectionPointContainer *container = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_IConnectionPointContainer, out(&container)), S_OK);
    IConnectionPoint *point = nullptr;
    EXPECT_EQ(container->FindConnectionPoint(DIID__IKorvexObjectEvents, &point), S_OK);
    DWORD cookie = 0;
    EXPECT_EQ(point->Advise(sink, &cookie), S_OK);
    point->Release();
    container->Release();
    return cookie;
}

// The value travels as text whatever the type, so a test can pair any type with any string.
proto::TagValue wireTag(std::int32_t uid, proto::TagValueType type, const std::string &value, int quality,
                        std::int64_t timestamp)
{
    proto::TagValue tag;
    tag.set_unique(uid);
    tag.set_type(type);
    tag.set_value(value);
    tag.set_quality(quality);
    tag.set_timestamp_us(timestamp);
    return tag;
}

proto::TagsUpdate updateOf(std::initializer_list<proto::TagValue> tags)
{
    proto::TagsUpdate update;
    for (const proto::TagValue &t : tags)
        *update.add_tags() = t;
    return update;
}

// Polls: the connection's own state changes tell the test server nothing.
bool eventually(const std::function<bool()> &condition, std::chrono::seconds limit = 30s)
{
    // A steady clock keeps the limit independent of changes to the system time. The condition is
    // tried before the clock is read, so it is checked at least once even with a limit of zero.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Computes the record time a test expects: the local UTC offset in microseconds and a fixed number
// of seconds are added, then the sum is multiplied by ten to give units of 100 nanoseconds. With
// an offset of zero, input 0 gives 116444735990000000. The sum stays in 64-bit integers until the
// end; results this large exceed what a double holds exactly, so the tests compare both sides as
// doubles.
double expectedTime(std::int64_t microseconds)
{
    return double((microseconds + std::int64_t(Korvex::TagTime::localUtcOffset()) * 1000000 +
                   11644473599LL * 1000000LL) * 10);
}

// The caller of GetChangedTags owns the array and what its variants hold. The variants are cleared
// first, because a string in one could no longer be reached after the array is freed.
void freeRecords(LONG count, TComTagRefference2 *records)
{
    for (LONG i = 0; i < count; ++i)
        VariantClear(&records[i].Value);
    CoTaskMemFree(records);
}

class KorvexObjectTest : public ::testing::Test
{
protected:
    // The connection is a singleton shared by all tests, so its timings are set before any object
    // starts it. Short cycle and resubscribe delays make reconnects quick, while the 20 second
    // deadlines keep a slow machine from failing a call.
    void SetUp() override
    {
        GrpcMainObjectSingleton::Timings t;
        t.cycle = 20ms;
        t.callDeadline = 20s;
        t.setTagsDeadline = 20s;
        t.resubscribeDelay = 10ms;
        GrpcMainObjectSingleton::getInstance().setTimings(t);
        port_ = server_.start("127.0.0.1");
        ASSERT_NE(port_, 0);
    }
    void TearDown() override
    {
        // Whatever a failed test left behind must not reach the next one.
        GrpcMainObjectSingleton::getInstance().Stop();
        // The server goes last, after the connection that talks to it has been stopped.
        server_.stop();
    }

    // A started object with a sink, connected to the server.
    IKorvexObject *startedObject(WaitingSink &events)
    {
        IKorvexObject *object = nullptr;
        EXPECT_EQ(ComObjectRoot::createInstance<CKorvexObject>(nullptr, IID_IKorvexObject, out(&object)), S_OK);
        // Advised before the start, or the OnConnect awaited below could be fired with nobody
        // listening.
        advise(object, events.sink());
        BSTR address = AnsiText::toBstr("127.0.0.1");
        EXPECT_EQ(object->AddPLC_IP(address), S_OK);
        // The string remains the caller's after AddPLC_IP and is freed here.
        SysFreeString(address);
        EXPECT_EQ(object->SetCorbaInitPort(port_), S_OK);
        EXPECT_EQ(object->StartPLCConnection(), S_OK);
        EXPECT_TRUE(events.waitFor(DISPID_OnConnect, 1));
        return object;
    }
    // QueryInterface adds a reference, so each test releases the connector separately from the
    // object.
    static ITagConnector *tagConnectorOf(IKorvexObject *object)
    {
        ITagConnector *connector = nullptr;
        EXPECT_EQ(object->QueryInterface(IID_ITagConnector, out(&connector)), S_OK);
        return connector;
    }

    // A fresh server for each test, so its request and subscription counts start anew.
    TestTagServer server_;
    int port_ = 0;
};

TEST_F(KorvexObjectTest, PushedBatchesArriveAsRecordsFieldByField)
{
    WaitingSink events;
    IKorvexObject *object = startedObject(events);
    ASSERT_EQ(events.calls(DISPID_OnConnect)[0].arguments, std::vector<std::string>{"127.0.0.1"});
    ITagConnector *connector = tagConnectorOf(object);

    // The part below one second, 123456 microseconds, shows whether the conversion keeps
    // fractions.
    const std::int64_t stamp = 1700000000123456;
    server_.pushUpdate(updateOf({wireTag(1, proto::TYPE_BOOL, "1", 192, stamp),
                                 wireTag(2, proto::TYPE_INT8, "-1", 224, stamp),
                                 wireTag(3, proto::TYPE_STRING, "abc", 64, stamp),
                                 wireTag(4, proto::TYPE_UNKNOWN, "", 0, stamp),
                                 wireTag(5, proto::TYPE_FLOAT64, "2.5", 193, 0)}));
    server_.pushUpdate(updateOf({wireTag(6, proto::TYPE_INT32, "-7", 192, stamp)}));
    // Waiting for both events means both batches are queued before the first read, so the count of
    // 5 below proves that batches are not merged.
    ASSERT_TRUE(events.waitFor(DISPID_OnChangeTags, 2));
    EXPECT_EQ(events.calls(DISPID_OnChangeTags)[0].arguments, std::vector<std::string>{"1"});

    LONG count = -1;
    TComTagRefference2 *records = nullptr;
    ASSERT_EQ(connector->GetChangedTags(0, &count, &records), S_OK);
    ASSERT_EQ(count, 5);
    ASSERT_NE(records, nullptr);
    // One row per pushed tag, in the order pushed. Qualities 192 and 193 come out as 0, while 224,
    // 64 and 0 come out as 8. A tag of unknown type still yields a record, with an empty variant,
    // and a timestamp of 0 is converted like any other.
    struct Expected
    {
        std::int32_t type;
        VARTYPE vt;
        std::uint32_t unique;
        std::uint32_t quality;
        double time;
    } expected[] = {
        {0, VT_BOOL, 1, 0, expectedTime(stamp)},
        {3, VT_UI1, 2, 8, expectedTime(stamp)},
        {12, VT_BSTR, 3, 8, expectedTime(stamp)},
        {16, VT_EMPTY, 4, 8, expectedTime(stamp)},
        {2, VT_R8, 5, 0, expectedTime(0)},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(records[i].TagType, expected[i].type) << i;
        EXPECT_EQ(records[i].Value.vt, expected[i].vt) << i;
        EXPECT_EQ(records[i].Unique, expected[i].unique) << i;
        EXPECT_EQ(records[i].Quality, expected[i].quality) << i;
        EXPECT_EQ(double(records[i].WriteTime), expected[i].time) << i;
        EXPECT_EQ(double(records[i].DeviceTime), expected[i].time) << i;
    }
    EXPECT_EQ(records[0].Value.boolVal, VARIANT_TRUE);
    // The signed 8-bit value -1 is delivered in an unsigned byte variant, so the same bits read as
    // 255.
    EXPECT_EQ(records[1].Value.bVal, 255);
    EXPECT_EQ(AnsiText::fromBstr(records[2].Value.bstrVal), "abc");
    EXPECT_EQ(SysStringLen(records[2].Value.bstrVal), 3u);
    EXPECT_EQ(double(records[4].Value.dblVal), 2.5);
    // A literal that does not depend on expectedTime, so an error shared by the helper and the
    // conversion would still show. It holds only where local time equals UTC.
    if (Korvex::TagTime::localUtcOffset() == 0) {
        EXPECT_EQ(double(records[4].WriteTime), 116444735990000000.0);
    }
    freeRecords(count, records);

    // One batch per call, then nothing.
    ASSERT_EQ(connector->GetChangedTags(0, &count, &records), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].Value.vt, VT_I4);
    EXPECT_EQ(records[0].Value.lVal, -7);
    freeRecords(count, records);
    // An empty queue is not an error: the call succeeds with a count of zero and a null array,
    // leaving nothing to free.
    EXPECT_EQ(connector->GetChangedTags(0, &count, &records), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(records, nullptr);

    connector->Release();
    EXPECT_EQ(object->StopPLCConnection(), S_OK);
    object->Release();
}

TEST_F(KorvexObjectTest, AFullQueueDropsTheNewestBatchAndStillSignals)
{
    WaitingSink events;
    IKorvexObject *object = startedObject(events);
    ITagConnector *connector = tagConnectorOf(object);
    // Nothing reads the queue during these pushes. The first 1024 batches fill it and the last,
    // with id 1025 and value 1024, finds no room.
    for (int i = 0; i < 1025; ++i)
        server_.pushUpdate(updateOf({wireTag(i + 1, proto::TYPE_INT32, std::to_string(i), 192, 1)}));
    ASSERT_TRUE(events.waitFor(DISPID_OnChangeTags, 1025));
    // Batches come back oldest first, so round i must give id i + 1 and value i. Had the oldest
    // been dropped instead, the first id would be 2.
    for (int i = 0; i < 1024; ++i) {
        LONG count = 0;
        TComTagRefference2 *records = nullptr;
        ASSERT_EQ(connector->GetChangedTags(0, &count, &records), S_OK);
        ASSERT_EQ(count, 1) << i;
        EXPECT_EQ(records[0].Unique, std::uint32_t(i + 1));
        EXPECT_EQ(records[0].Value.lVal, i);
        freeRecords(count, records);
    }
    LONG count = -1;
    // An invalid pointer that is never followed; it shows that the call itself sets the output to
    // null.
    TComTagRefference2 *records = reinterpret_cast<TComTagRefference2 *>(0x1);
    EXPECT_EQ(connector->GetChangedTags(0, &count, &records), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(records, nullptr);
    // One event more than there were batches to read: a client that reads once per event must
    // accept an empty answer.
    EXPECT_EQ(events.calls(DISPID_OnChangeTags).size(), 1025u);
    connector->Release();
    object->Release();
}

TEST_F(KorvexObjectTest, WritesReachTheServerConvertedByVariantType)
{
    WaitingSink events;
    IKorvexObject *object = startedObject(events);
    ITagConnector *connector = tagConnectorOf(object);

    VARIANT text;
    VariantInit(&text);
    // The only one of the three variants that owns memory.
    text.vt = VT_BSTR;
    text.bstrVal = AnsiText::toBstr("12.5");
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 3;
    VARIANT flag;
    VariantInit(&flag);
    flag.vt = VT_BOOL;
    flag.boolVal = VARIANT_TRUE;
    struct Case
    {
        // A plain structure copy, so the text case shares its string with the variant above. The
        // cases are therefore not cleared; a single VariantClear at the end of the test frees it.
        VARIANT value;
        proto::TagValueType type;
        const char *text;
    } cases[] = {
        {text, proto::TYPE_STRING, "12.5"},
        {number, proto::TYPE_FLOAT64, "3"},
        {flag, proto::TYPE_BOOL, "true"},
    };
    for (const Case &c : cases) {
        VARIANT_BOOL result = VARIANT_FALSE;
        // The return code is S_OK whether or not the write worked; success is reported through the
        // last argument alone.
        EXPECT_EQ(connector->WriteTag(5, c.value, &result), S_OK);
        EXPECT_EQ(result, VARIANT_TRUE) << c.text;
    }
    const auto requests = server_.setTagsRequests();
    ASSERT_EQ(requests.size(), 3u);
    // The variant type picks the type sent: a string goes as is, the integer 3 goes as a 64-bit
    // float with text "3", and VARIANT_TRUE becomes "true". Quality 192 and a nonzero time are
    // added on the way.
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(requests[i].tags_size(), 1);
        const proto::TagValue &sent = requests[i].tags(0);
        EXPECT_EQ(sent.unique(), 5);
        EXPECT_EQ(sent.type(), cases[i].type) << i;
        EXPECT_EQ(sent.value(), cases[i].text) << i;
        EXPECT_EQ(sent.quality(), 192);
        EXPECT_GT(sent.timestamp_us(), 0);
    }

    // No number in the value: nothing is sent, only the result tells.
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    // Preset to the opposite of what is expected, so an untouched result would fail the check.
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(connector->WriteTag(5, null, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    // A refused write.
    proto::SetTagsResponse refused;
    refused.set_success(false);
    refused.set_error_message("no");
    server_.setSetTagsReply(refused);
    result = VARIANT_TRUE;
    EXPECT_EQ(connector->WriteTag(5, number, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    // Three converted writes and the refused one. The VT_NULL write never reached the server.
    EXPECT_EQ(server_.setTagsRequests().size(), 4u);

    // Disconnected: the write fails, still S_OK.
    EXPECT_EQ(object->StopPLCConnection(), S_OK);
    result = VARIANT_TRUE;
    EXPECT_EQ(connector->WriteTag(5, number, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    // The result pointer may be null, here on a write that fails because the connection is
    // stopped.
    EXPECT_EQ(connector->WriteTag(5, number, nullptr), S_OK);
    EXPECT_EQ(server_.setTagsRequests().size(), 4u);

    VariantClear(&text);
    connector->Release();
    object->Release();
}

TEST_F(KorvexObjectTest, ReleasingOneObjectTellsTheOthersAndStopKeepsTheSubscriptions)
{
    WaitingSink firstEvents;
    IKorvexObject *first = startedObject(firstEvents);
    WaitingSink secondEvents;
    IKorvexObject *second = nullptr;
    ASSERT_EQ(ComObjectRoot::createInstance<CKorvexObject>(nullptr, IID_IKorvexObject, out(&second)), S_OK);
    // A new object empties the shared list; the live connection stays.
    EXPECT_EQ(GrpcMainObjectSingleton::getInstance().nextAddress(), "");
    EXPECT_TRUE(GrpcMainObjectSingleton::getInstance().IsConnected());
    advise(second, secondEvents.sink());
    BSTR address = AnsiText::toBstr("127.0.0.1");
    ASSERT_EQ(second->AddPLC_IP(address), S_OK);
    SysFreeString(address);
    // Already connected: the new object hears it at once.
    ASSERT_EQ(second->StartPLCConnection(), S_OK);
    // Counted without waiting, so the event must have been delivered by the time
    // StartPLCConnection returned.
    EXPECT_EQ(secondEvents.calls(DISPID_OnConnect).size(), 1u);
    EXPECT_EQ(GrpcMainObjectSingleton::getInstance().userCount(), 2);

    // Both objects share one connection, and releasing either of them drops it. The remaining
    // object hears a disconnect although it did nothing, and the user count falls from 2 to 1.
    first->Release();
    ASSERT_TRUE(secondEvents.waitFor(DISPID_OnDisconnect, 1));
    EXPECT_EQ(secondEvents.calls(DISPID_OnDisconnect)[0].arguments,
              (std::vector<std::string>{"127.0.0.1", "connection error"}));
    EXPECT_EQ(GrpcMainObjectSingleton::getInstance().userCount(), 1);
    // The control thread connects again.
    ASSERT_TRUE(secondEvents.waitFor(DISPID_OnConnect, 2));
    // The sink is a local and outlives the released object, so its count can be taken now and
    // compared at the end.
    const std::size_t firstHeard = firstEvents.calls(DISPID_OnDisconnect).size();

    // Stop keeps the subscriptions and the count; a later start resumes.
    ASSERT_EQ(second->StopPLCConnection(), S_OK);
    EXPECT_EQ(GrpcMainObjectSingleton::getInstance().userCount(), 1);
    // The first disconnect came from the other object's release, this second one from the stop.
    ASSERT_TRUE(secondEvents.waitFor(DISPID_OnDisconnect, 2));
    // Taken before the start, so that a higher number later can only mean a new subscription.
    const int subscribedBefore = server_.subscribeCalls();
    ASSERT_EQ(second->StartPLCConnection(), S_OK);
    ASSERT_TRUE(secondEvents.waitFor(DISPID_OnConnect, 3));
    EXPECT_EQ(GrpcMainObjectSingleton::getInstance().userCount(), 1);
    // The server hands a queued update to whichever stream it still holds
    // open: wait until the stopped one is gone and the new one subscribed.
    ASSERT_TRUE(server_.waitUntil(
        [&] { return server_.openStreams() == 1 && server_.subscribeCalls() > subscribedBefore; }));
    server_.pushUpdate(updateOf({wireTag(1, proto::TYPE_INT32, "1", 192, 1)}));
    ASSERT_TRUE(secondEvents.waitFor(DISPID_OnChangeTags, 1));
    // Stopping and starting again must not subscribe the object twice: one update gives exactly
    // one event.
    EXPECT_EQ(secondEvents.calls(DISPID_OnChangeTags).size(), 1u);
    // The released object heard nothing more.
    EXPECT_EQ(firstEvents.calls(DISPID_OnDisconnect).size(), firstHeard);
    EXPECT_TRUE(firstEvents.calls(DISPID_OnChangeTags).empty());

    second->Release();
    // A tag event still being delivered holds the object; its end lets go.
    EXPECT_TRUE(eventually([] { return GrpcMainObjectSingleton::getInstance().userCount() == 0; }));
    // With no users left the connection shuts down by itself; no one calls Stop here.
    EXPECT_TRUE(eventually([] { return !GrpcMainObjectSingleton::getInstance().isStarted(); }));
}

TEST_F(KorvexObjectTest, TheLastReleaseFromInsideOnChangeTagsStopsWithoutJoiningItself)
{
    WaitingSink events;
    IKorvexObject *object = startedObject(events);
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
    events.setHook([&] {
        // The hook may run for more than one event, but the host has a single reference to give
        // up, so it acts only while exactly one tag event is recorded.
        if (events.calls(DISPID_OnChangeTags).size() != 1)
            return;
        // Runs on the thread that delivers the event. If stopping waited for that thread to end,
        // it would wait for itself and the flag below would never be set.
        object->Release(); // the host's last reference
        // Setting the flag under the mutex keeps the waiting test from missing the notification
        // between checking the flag and going to sleep.
        std::lock_guard<std::mutex> guard(mutex);
        released = true;
        cv.notify_all();
    });
    server_.pushUpdate(updateOf({wireTag(1, proto::TYPE_INT32, "1", 192, 1)}));
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return released; }));
    lock.unlock();
    // Polled: the server's wait looks again only when the server's own state
    // changes, and the connection may stop after the last such change.
    ASSERT_TRUE(eventually([] { return !GrpcMainObjectSingleton::getInstance().isStarted(); }));
    EXPECT_EQ(GrpcMainObjectSingleton::getInstance().userCount(), 0);
}

TEST_F(KorvexObjectTest, ReleasingWhileTagEventsRunTouchesNoFreedState)
{
    // Batches keep coming while the host lets go of the object between two
    // events; the sanitizers watch the slots.
    for (int round = 0; round < 5; ++round) {
        // Declared inside the loop so each round counts from zero. It has to outlive the delivery
        // of events, which the wait for the connection to stop at the end of the round ensures.
        WaitingSink events;
        const int subscribedBefore = server_.subscribeCalls();
        IKorvexObject *object = startedObject(events);
        // Queued updates go to whichever stream the server still holds open:
        // wait until the last round's stream is gone and this one subscribed.
        ASSERT_TRUE(server_.waitUntil(
            [&] { return server_.openStreams() == 1 && server_.subscribeCalls() > subscribedBefore; }));
        // Fifty batches are pushed but only the first event is awaited, so the release can fall
        // while others are still on their way.
        for (int i = 0; i < 50; ++i)
            server_.pushUpdate(updateOf({wireTag(i, proto::TYPE_INT32, "1", 192, 1)}));
        ASSERT_TRUE(events.waitFor(DISPID_OnChangeTags, 1));
        object->Release();
        // A tag event still running holds the object; the last of them
        // lets it go and the connection stops.
        ASSERT_TRUE(eventually([] { return !GrpcMainObjectSingleton::getInstance().isStarted(); }));
        // Nothing is carried into the next round, which has to start the connection afresh.
        EXPECT_EQ(GrpcMainObjectSingleton::getInstance().userCount(), 0);
    }
}

// The connector on its own, without a connection.
class TagConnectorTest : public ::testing::Test
{
protected:
    // The pointer is kept as the class, because the tests call pushBatch and setAllocator on it
    // directly.
    void SetUp() override
    {
        ITagConnector *connector = nullptr;
        ASSERT_EQ(ComObjectRoot::createInstance<CTagConnector>(nullptr, IID_ITagConnector, out(&connector)), S_OK);
        connector_ = static_cast<CTagConnector *>(connector);
    }
    void TearDown() override { connector_->Release(); }

    // One tag with a string value, so each record carries an allocated string that the reader has
    // to free. The id tells the batches apart.
    static std::vector<Korvex::TTag> batchOf(std::uint32_t uid)
    {
        Korvex::TTag tag;
        tag.uid = uid;
        tag.value.setValue(std::string("text"), SVT_STRING);
        return {tag};
    }

    CTagConnector *connector_ = nullptr;
};

TEST_F(TagConnectorTest, NullOutputsAreRefusedBeforeABatchIsTaken)
{
    ASSERT_TRUE(connector_->pushBatch(batchOf(7)));
    LONG count = -1;
    TComTagRefference2 *records = reinterpret_cast<TComTagRefference2 *>(0x1);
    // Even a refused call resets the output it was given: the array pointer becomes null here, and
    // the count becomes zero in the next call.
    EXPECT_EQ(connector_->GetChangedTags(1, nullptr, &records), E_POINTER);
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(connector_->GetChangedTags(1, &count, nullptr), E_POINTER);
    EXPECT_EQ(count, 0);
    // The batch survived two refused calls, so a caller's mistake loses no data.
    ASSERT_EQ(connector_->GetChangedTags(1, &count, &records), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].Unique, 7u);
    freeRecords(count, records);
}

TEST_F(TagConnectorTest, AFailedAllocationKeepsTheBatchForTheNextCall)
{
    ASSERT_TRUE(connector_->pushBatch(batchOf(1)));
    ASSERT_TRUE(connector_->pushBatch(batchOf(2)));
    bool fail = true;
    // The lambda holds the flag by reference, so clearing it later makes the same allocator work
    // again.
    connector_->setAllocator([&](std::size_t bytes) { return fail ? nullptr : CoTaskMemAlloc(bytes); });
    LONG count = -1;
    TComTagRefference2 *records = reinterpret_cast<TComTagRefference2 *>(0x1);
    EXPECT_EQ(connector_->GetChangedTags(1, &count, &records), E_OUTOFMEMORY);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(records, nullptr);
    fail = false;
    // Batch 1 still comes before batch 2: the failed call neither lost it nor moved it behind the
    // other.
    for (std::uint32_t uid : {1u, 2u}) {
        ASSERT_EQ(connector_->GetChangedTags(1, &count, &records), S_OK);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(records[0].Unique, uid);
        EXPECT_EQ(AnsiText::fromBstr(records[0].Value.bstrVal), "text");
        freeRecords(count, records);
    }
}

TEST_F(TagConnectorTest, TheRingHolds1024BatchesAndEmptyBatchesGiveNoRecords)
{
    for (std::uint32_t i = 0; i < 1024; ++i)
        ASSERT_TRUE(connector_->pushBatch(batchOf(i)));
    // The ring is full after 1024 batches, and the return value tells the caller that this one was
    // not stored.
    EXPECT_FALSE(connector_->pushBatch(batchOf(9999)));
    LONG count = 0;
    TComTagRefference2 *records = nullptr;
    ASSERT_EQ(connector_->GetChangedTags(1, &count, &records), S_OK);
    // The oldest batch is intact; the refused push overwrote nothing.
    EXPECT_EQ(records[0].Unique, 0u);
    freeRecords(count, records);
    // One place is free again; an empty batch takes it and yields nothing.
    ASSERT_TRUE(connector_->pushBatch({}));
    // Reads the 1023 batches still ahead of the empty one, ids 1 to 1023.
    for (std::uint32_t i = 1; i < 1024; ++i) {
        ASSERT_EQ(connector_->GetChangedTags(1, &count, &records), S_OK);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(records[0].Unique, i);
        freeRecords(count, records);
    }
    records = reinterpret_cast<TComTagRefference2 *>(0x1);
    // This call takes the empty batch. Its answer is the same as for an empty queue, so a zero
    // count does not prove that nothing else is waiting.
    EXPECT_EQ(connector_->GetChangedTags(1, &count, &records), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(records, nullptr);
}

TEST_F(TagConnectorTest, SubscribeLeavesTheResultAlone)
{
    // Neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, which is 0, so writing either would be
    // noticed. Callers have to go by the return code, as the result keeps whatever they put in it.
    VARIANT_BOOL result = 123;
    EXPECT_EQ(connector_->SubscribeOnTag(1, nullptr, &result), S_OK);
    EXPECT_EQ(connector_->UnsubscribeTag(1, nullptr, &result), S_OK);
    EXPECT_EQ(result, 123);
}

} // namespace
