/*
 * Checks how a connection point delivers events to its sinks and that reference counts stay exact
 * when many threads change them. The event tests take a bare object from one helper, advise
 * recording sinks on its connection point, fire by dispatch id and compare what the sinks stored.
 * An advised sink is kept alive by the point's own reference, so a test may release its own
 * straight after Advise. The last test needs no sinks: it works on a configuration object and
 * compares the module's lock count before and after.
 */
#include "orlanthe/com/config/korvexconfigure.h"
#include "orlanthe/com/server/comobjectroot.h"
#include "orlanthe/com/server/korvexobject.h"
#include "orlanthe/com/server/orlanthemodule.h"
#include "orlanthe/com/tests/testsink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The caller receives the one reference from createInstance and has to release it. The downcast
// from the interface gives the tests access to connectionPoint() on the class.
CKorvexObject *newKorvexObject()
{
    IKorvexObject *object = nullptr;
    EXPECT_EQ(ComObjectRoot::createInstance<CKorvexObject>(nullptr, IID_IKorvexObject,
                                                           reinterpret_cast<void **>(&object)), S_OK);
    return static_cast<CKorvexObject *>(object);
}

TEST(EventFiring, ArgumentsArriveInDeclarationOrderAndEverySinkIsCalled)
{
    CKorvexObject *object = newKorvexObject();
    ConnectionPoint &point = object->connectionPoint();
    TestSink *failing = new TestSink(DIID__IKorvexObjectEvents);
    // The failing sink is advised first, so a firing that stopped at the first error would never
    // reach the good one.
    failing->result = E_FAIL;
    TestSink *good = new TestSink(DIID__IKorvexObjectEvents);
    DWORD c1 = 0, c2 = 0;
    ASSERT_EQ(point.Advise(failing, &c1), S_OK);
    ASSERT_EQ(point.Advise(good, &c2), S_OK);

    // S_OK here comes from the good sink, which was advised second and therefore answers last; the
    // E_FAIL before it is not reported.
    EXPECT_EQ(point.fire(DISPID_OnDisconnect, {EventArgument::text("10.0.0.7"), EventArgument::text("connection error")}),
              S_OK);
    EXPECT_EQ(point.fire(DISPID_OnChangeTags, {EventArgument::number(1)}), S_OK);
    for (TestSink *sink : {failing, good}) {
        const auto calls = sink->calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].id, DISPID_OnDisconnect);
        EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"10.0.0.7", "connection error"}));
        EXPECT_EQ(calls[1].id, DISPID_OnChangeTags);
        // The sink stores arguments as text, so the number 1 is compared as "1".
        EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{"1"}));
    }
    // The last sink's answer is the firing's.
    point.Unadvise(c2);
    EXPECT_EQ(point.fire(DISPID_OnConnect, {EventArgument::text("x")}), E_FAIL);
    object->Release();
    failing->Release();
    good->Release();
}

TEST(EventFiring, GoesToTheSinksAdvisedWhenItBeganAndLetsHandlersChangeTheList)
{
    CKorvexObject *object = newKorvexObject();
    ConnectionPoint &point = object->connectionPoint();
    TestSink *first = new TestSink(DIID__IKorvexObjectEvents);
    TestSink *second = new TestSink(DIID__IKorvexObjectEvents);
    TestSink *late = new TestSink(DIID__IKorvexObjectEvents);
    DWORD firstCookie = 0, secondCookie = 0, lateCookie = 0;
    ASSERT_EQ(point.Advise(first, &firstCookie), S_OK);
    ASSERT_EQ(point.Advise(second, &secondCookie), S_OK);
    // The host drops its own reference: the point holds the only one.
    second->Release();

    // The first handler unadvises the second sink and advises a new one,
    // from inside the event, on the firing thread.
    first->onInvoke = [&] {
        // The handler runs again for event "b". Without this guard it would unadvise a cookie that
        // is already withdrawn and advise the late sink twice.
        if (lateCookie)
            return;
        EXPECT_EQ(point.Unadvise(secondCookie), S_OK);
        EXPECT_EQ(point.Advise(late, &lateCookie), S_OK);
    };
    // Lives outside the sink because the sink may be destroyed once the firing that unadvised it
    // ends; its own call list could not be read then.
    std::vector<std::string> seenBySecond;
    second->onInvoke = [&] { seenBySecond.push_back("called"); };

    EXPECT_EQ(point.fire(DISPID_OnConnect, {EventArgument::text("a")}), S_OK);
    // The second sink was in the snapshot, so it heard this event, alive.
    EXPECT_EQ(seenBySecond.size(), 1u);
    EXPECT_TRUE(late->calls().empty());

    EXPECT_EQ(point.fire(DISPID_OnConnect, {EventArgument::text("b")}), S_OK);
    EXPECT_EQ(first->calls().size(), 2u);
    EXPECT_EQ(late->calls().size(), 1u);
    // Two advised, one withdrawn, one added: the first and the late sink remain.
    EXPECT_EQ(point.connectionCount(), 2u);
    object->Release();
    first->Release();
    late->Release();
}

TEST(EventFiring, AdviseAndUnadviseWhileAnotherThreadFires)
{
    CKorvexObject *object = newKorvexObject();
    ConnectionPoint &point = object->connectionPoint();
    std::atomic<bool> done{false};
    std::atomic<int> fired{0};
    std::thread firing([&] {
        while (!done) {
            point.fire(DISPID_OnChangeTags, {EventArgument::number(1)});
            ++fired;
        }
    });
    for (int i = 0; i < 300; ++i) {
        TestSink *sink = new TestSink(DIID__IKorvexObjectEvents);
        DWORD cookie = 0;
        ASSERT_EQ(point.Advise(sink, &cookie), S_OK);
        sink->Release();
        // Indexes 0, 3, up to 297 stay advised, which leaves 100 of the 300 sinks for the final
        // count.
        if (i % 3 != 0) {
            EXPECT_EQ(point.Unadvise(cookie), S_OK);
        }
    }
    // Let the firing thread see the final list at least once.
    const int before = fired;
    while (fired < before + 2)
        std::this_thread::yield();
    done = true;
    // The thread uses a reference to the object's connection point, so it has to end before the
    // object is released.
    firing.join();
    EXPECT_EQ(point.connectionCount(), 100u);
    object->Release();
}

TEST(ReferenceCounts, HoldUnderReferencesTakenOnManyThreads)
{
    // Compared as a difference, so locks held elsewhere in the process do not matter.
    const long locksBefore = COrlantheModule::instance().lockCount();
    IKorvexConfigure *object = nullptr;
    ASSERT_EQ(ComObjectRoot::createInstance<CKorvexConfigure>(nullptr, IID_IKorvexConfigure,
                                                              reinterpret_cast<void **>(&object)), S_OK);
    std::vector<std::thread> threads;
    // Each thread gives back exactly what it took, and the test's own reference keeps the count
    // above zero throughout, so no thread can destroy the object.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([object] {
            for (int i = 0; i < 20000; ++i)
                object->AddRef();
            for (int i = 0; i < 20000; ++i)
                object->Release();
        });
    for (auto &t : threads)
        t.join();
    // One reference should be left, so AddRef answers 2. A single lost update among the 160000
    // operations would shift this number.
    EXPECT_EQ(object->AddRef(), 2u);
    object->Release();
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(COrlantheModule::instance().lockCount(), locksBefore);
}

} // namespace
