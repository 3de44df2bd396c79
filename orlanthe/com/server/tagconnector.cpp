/*
 * Carries batches of tag values from a producer thread to a COM host and passes the host's writes
 * to the main object. pushBatch puts a detached copy into a bounded queue; a GetChangedTags call
 * takes one batch out and turns it into an array of records for the host. A batch whose records
 * cannot be built waits in pending_ and goes out before newer ones, so order holds. One thread may
 * push and one may fetch, since the queue is single-producer, single-consumer. WriteTag bypasses
 * the queue.
 */
#include "orlanthe/com/server/tagconnector.h"

#include "orlanthe/com/platform/ansitext.h"
#include "orlanthe/com/platform/bstr.h"
#include "orlanthe/com/platform/taskmemory.h"
#include "orlanthe/connection/grpcmainobjectsingleton.h"

#include <climits>
#include <cstring>
#include <string>

using Korvex::TagTime;
using Korvex::TTag;

namespace {

// 11,644,473,599 s: the distance from 1601-01-01 to 1970-01-01 less one
// second, which hosts of this interface have always been given.
constexpr std::int64_t kEpochShiftMicroseconds = 11644473599LL * 1000000LL;

constexpr std::uint32_t kGoodQualityRecord = 0;
constexpr std::uint32_t kBadQualityRecord = 8;

// Bits outside 0xE0 are ignored: 0xC0 (192) and 0xC3 give 0, while 0x40 and 0xE0 give 8.
std::uint32_t recordQuality(std::uint16_t quality)
{
    // Only bits 7 and 6 set with bit 5 clear counts as good.
    if ((quality & 0x20) != 0 || (quality & 0xC0) != 0xC0)
        return kBadQualityRecord;
    return kGoodQualityRecord;
}

// The time as 100-ns units from the shifted epoch, in local time. Wide
// arithmetic: a stamp from the wire may be anything.
double recordTime(const TagTime &time)
{
    // A stamp of 0 with an offset of 3 hours gives 10800 + 11644473599 = 11644484399 s, returned
    // as 116444843990000000. At this size a double moves in steps of 16 units, or 1.6
    // microseconds.
    const __int128 micro = static_cast<__int128>(time.microseconds) +
                           static_cast<__int128>(TagTime::localUtcOffset()) * 1000000 + kEpochShiftMicroseconds;
    return static_cast<double>(micro * 10);
}

// Fills value from a tag's value; false only when a string could not be
// allocated.
bool toVariant(const ScriptVariant &source, VARIANT &value)
{
    // Starts from VT_EMPTY, so after a failed string copy the caller finds nothing to free in
    // value.
    VariantInit(&value);
    switch (source.type()) {
    case SVT_BOOL:
        value.vt = VT_BOOL;
        value.boolVal = source.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    case SVT_FLOAT32:
        value.vt = VT_R4;
        value.fltVal = source.toFloat();
        return true;
    case SVT_FLOAT64:
        value.vt = VT_R8;
        value.dblVal = source.toDouble();
        return true;
    case SVT_INT8:
        // The same eight bits: hosts read int8 tags as bytes.
        value.vt = VT_UI1;
        // An int8 of -1 arrives as 255; the record's TagType still tells it from a uint8.
        value.bVal = static_cast<BYTE>(source.toInt8());
        return true;
    case SVT_UINT8:
        value.vt = VT_UI1;
        value.bVal = source.toUInt8();
        return true;
    case SVT_INT16:
        value.vt = VT_I2;
        value.iVal = source.toInt16();
        return true;
    case SVT_UINT16:
        value.vt = VT_UI2;
        value.uiVal = source.toUInt16();
        return true;
    case SVT_INT32:
        value.vt = VT_I4;
        value.lVal = source.toInt32();
        return true;
    case SVT_UINT32:
        value.vt = VT_UI4;
        value.ulVal = source.toUInt32();
        return true;
    case SVT_INT64:
        value.vt = VT_I8;
        value.llVal = source.toInt64();
        return true;
    case SVT_UINT64:
        value.vt = VT_UI8;
        value.ullVal = source.toUInt64();
        return true;
    case SVT_STRING: {
        BSTR text = AnsiText::toBstr(source.toString());
        if (!text)
            return false;
        value.vt = VT_BSTR;
        value.bstrVal = text;
        return true;
    }
    default:
        return true; // VT_EMPTY
    }
}

// A copy whose texts share nothing with the producer's values.
TTag detachedCopy(const TTag &tag)
{
    TTag copy = tag;
    if (tag.value.type() == SVT_STRING) {
        copy.value = ScriptVariant();
        copy.value.setValue(tag.value.toString(), SVT_STRING);
    }
    return copy;
}

} // namespace

CTagConnector::CTagConnector(IUnknown *outer)
    : ComObjectRoot(outer), events_(controllingUnknown(), DIID__ITagConnectorEvents)
{
}

CTagConnector::~CTagConnector()
{
    // The ring does not free what it still holds.
    std::vector<TTag> batch;
    while (queue_.pop(batch))
        batch.clear();
}

IUnknown *CTagConnector::findInterface(REFIID iid)
{
    if (iid == IID_ITagConnector || iid == IID_IDispatch)
        return static_cast<ITagConnector *>(this);
    if (iid == IID_IConnectionPointContainer)
        return static_cast<IConnectionPointContainer *>(this);
    return nullptr;
}

bool CTagConnector::pushBatch(const std::vector<TTag> &batch)
{
    // Checked before copying, so a full queue costs no allocations. The consumer can only free
    // slots meanwhile, so the push below still finds room.
    if (queue_.write_available() == 0)
        return false;
    std::vector<TTag> copy;
    copy.reserve(batch.size());
    for (const TTag &tag : batch)
        copy.push_back(detachedCopy(tag));
    return queue_.push(std::move(copy));
}

HRESULT CTagConnector::SubscribeOnTag(LONG, BSTR, VARIANT_BOOL *)
{
    return S_OK;
}

HRESULT CTagConnector::UnsubscribeTag(LONG, BSTR, VARIANT_BOOL *)
{
    return S_OK;
}

HRESULT CTagConnector::ActivateCollection(LONG)
{
    return S_OK;
}

HRESULT CTagConnector::DeactivateCollection(LONG)
{
    return S_OK;
}

HRESULT CTagConnector::GetChangedTags(LONG, LONG *TagCount, TComTagRefference2 **TagArray)
{
    if (TagCount)
        *TagCount = 0;
    if (TagArray)
        *TagArray = nullptr;
    // Checked before a batch is taken, so a bad call loses no batch.
    if (!TagCount || !TagArray)
        return E_POINTER;

    std::vector<TTag> batch;
    // The kept batch is older than anything in the queue, so it must go first. The swap leaves
    // pending_ empty.
    if (hasPending_) {
        batch.swap(pending_);
        hasPending_ = false;
    } else if (!queue_.pop(batch)) {
        return S_OK;
    }
    // An empty batch is used up here and looks to the host like an empty queue, so pending_ never
    // holds one.
    if (batch.empty())
        return S_OK;

    const std::size_t n = batch.size();
    void *block = nullptr;
    bool filled = false;
    // The bound keeps the byte count within LONG_MAX, and with it the number returned in TagCount.
    // A larger batch leaves block null and takes the out-of-memory path.
    if (n <= static_cast<std::size_t>(LONG_MAX) / sizeof(TComTagRefference2)) {
        const std::size_t bytes = n * sizeof(TComTagRefference2);
        // Memory from a custom allocator must suit CoTaskMemFree, which releases it on the failure
        // path below.
        block = allocate_ ? allocate_(bytes) : CoTaskMemAlloc(bytes);
    }
    auto *records = static_cast<TComTagRefference2 *>(block);
    if (records) {
        std::size_t i = 0;
        for (; i < n; ++i) {
            const TTag &tag = batch[i];
            TComTagRefference2 &record = records[i];
            // Clears padding too, so no leftover heap bytes reach the host.
            std::memset(&record, 0, sizeof record);
            record.TagType = static_cast<std::int32_t>(tag.value.type());
            if (!toVariant(tag.value, record.Value))
                break;
            record.Unique = tag.uid;
            record.Quality = recordQuality(tag.quality);
            record.WriteTime = recordTime(tag.time);
            record.DeviceTime = record.WriteTime;
        }
        filled = i == n;
        if (!filled) {
            // Record i failed with an empty Value, so only those before it can hold strings: a
            // failure at i = 3 clears 0, 1 and 2.
            for (std::size_t j = 0; j < i; ++j)
                VariantClear(&records[j].Value);
            CoTaskMemFree(records);
        }
    }
    if (!filled) {
        // pending_ is empty at this point, and a swap needs no memory of its own.
        pending_.swap(batch);
        hasPending_ = true;
        return E_OUTOFMEMORY;
    }
    *TagArray = records;
    *TagCount = static_cast<LONG>(n);
    // The host now owns the array and the strings inside it.
    return S_OK;
}

HRESULT CTagConnector::WriteTag(LONG Unique, VARIANT Value, VARIANT_BOOL *ActionResult)
{
    // Set up front, so an early return or an exception reports a failed write.
    if (ActionResult)
        *ActionResult = VARIANT_FALSE;
    try {
        TTag tag;
        tag.uid = static_cast<std::uint32_t>(Unique);
        tag.quality = 192; // QUALITY_GOOD
        tag.time = TagTime(true);
        if (Value.vt == VT_BSTR) {
            tag.value.setValue(AnsiText::fromBstr(Value.bstrVal), SVT_STRING);
        } else if (Value.vt == VT_BOOL) {
            tag.value.setValue(Value.boolVal != 0, SVT_BOOL);
        } else {
            // Other types travel as doubles: a VT_I4 of 5 is sent as 5.0. A value that cannot be
            // converted is not sent, and ActionResult stays false.
            VARIANT number;
            VariantInit(&number);
            if (FAILED(VariantChangeType(&number, &Value, 0, VT_R8)))
                return S_OK;
            tag.value.setValue(number.dblVal, SVT_FLOAT64);
            VariantClear(&number);
        }
        std::string error;
        const bool written = Korvex::GrpcMainObjectSingleton::getInstance().SetTags({tag}, error);
        if (ActionResult)
            *ActionResult = written ? VARIANT_TRUE : VARIANT_FALSE;
    } catch (...) {
        // A failure on the way is a failed write; only ActionResult tells.
    }
    return S_OK;
}
