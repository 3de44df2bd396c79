/*
 * Cuts an encoded frame into numbered parts and joins arriving parts into the message again. split
 * encodes the whole frame first and then deals out its bytes. add keeps one record per message id,
 * in which an unbroken run of parts grows from index 0 while early parts wait in a map; the
 * message is handed over when the run reaches the announced count. expire removes records that
 * have gone quiet, and reuse takes back a message's storage for a later one.
 */
#include "core/link/multipartassembler.h"

#include <algorithm>

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/link/multipartframe.h"
#include "core/log/logcontext.h"
#include "core/log/logmessage.h"

namespace Korvex {

namespace {

// Parts' worth of room made for a message when its first part arrives.
constexpr uint32_t kReservedParts = 16;
// A message's room larger than this is not kept for the next one.
constexpr std::size_t kKeptRoom = 4 << 20;

} // namespace

std::vector<MultipartFrame *> MultipartAssembler::split(SocketFrame &frame, uint32_t partSize,
                                                        uint64_t messageId)
{
    // A step of zero would keep the loop below from ever advancing.
    if (partSize == 0)
        partSize = 1;
    auto *first = new MultipartFrame;
    {
        ByteBuffer buffer(&first->data);
        ByteStream stream(&buffer, byteOrderMode(1, 1, 1));
        frame.writeToByteStream(stream);
        // ByteBuffer resizes an empty vector to one byte, so the vector is cut to the real data
        // size; a frame that writes nothing then gives one empty part.
        first->data.resize(static_cast<size_t>(buffer.size()));
    }
    std::vector<MultipartFrame *> parts{first};
    const size_t encoded = first->data.size();
    // Ten bytes with partSize 4 give copies at offsets 4 and 8, of 4 and 2 bytes, and three parts
    // in all. The first part is shortened only afterwards because the others are copied out of it.
    for (size_t offset = partSize; offset < encoded; offset += partSize) {
        auto *part = new MultipartFrame;
        const size_t n = std::min<size_t>(partSize, encoded - offset);
        part->data.assign(first->data.begin() + offset, first->data.begin() + offset + n);
        parts.push_back(part);
    }
    if (first->data.size() > partSize)
        first->data.resize(partSize);
    const auto count = static_cast<uint32_t>(parts.size());
    for (uint32_t i = 0; i < count; ++i) {
        parts[i]->partIndex = i;
        parts[i]->partCount = count;
        parts[i]->messageId = messageId;
        parts[i]->setLabel(frame.getLabel());
        parts[i]->setCancelFlag(frame.cancelFlag());
    }
    return parts;
}

void MultipartAssembler::setLimits(uint32_t maxPartCount, uint32_t maxMessageSize)
{
    m_maxPartCount = maxPartCount;
    m_maxMessageSize = maxMessageSize;
}

MultipartAssembler::AddResult MultipartAssembler::add(const MultipartFrame &part, TimeStamp now,
                                                      std::vector<char> &message, LogContext *log)
{
    return add(part, part.data.data(), part.data.size(), now, message, log);
}

MultipartAssembler::AddResult MultipartAssembler::add(const MultipartFrame &part, const char *bytes,
                                                      std::size_t length, TimeStamp now,
                                                      std::vector<char> &message, LogContext *log)
{
    // An announced count of 0 is caught as well, since no index is below it. Dropping erases
    // whatever was gathered under the id.
    if (part.partIndex >= part.partCount || part.partCount > m_maxPartCount) {
        LogMessage(log, 3) << "Multipart message " << static_cast<unsigned long long>(part.messageId)
                           << " announces " << part.partCount << " parts; dropped.";
        m_records.erase(part.messageId);
        return Dropped;
    }
    Record &record = m_records[part.messageId];
    // With receivedParts at 0 the record was just created by the lookup and has no announced count
    // to compare with.
    if (record.receivedParts > 0 && record.expectedParts != part.partCount) {
        LogMessage(log, 3) << "Multipart message " << static_cast<unsigned long long>(part.messageId)
                           << " parts disagree on their count; dropped.";
        m_records.erase(part.messageId);
        return Dropped;
    }
    // A part already taken is either inside the joined run or still waiting in the map, so both
    // are checked. A repeat changes neither the byte count nor lastArrival.
    if (part.partIndex < record.joinedParts || record.parts.count(part.partIndex)) {
        KORVEX_LOG(log, 7) << "Multipart part " << part.partIndex << " arrived twice; ignored.";
        return Dropped;
    }
    // Joined and waiting bytes both count, and the test comes before storing; a message of exactly
    // the limit passes.
    record.bytes += length;
    if (record.bytes > m_maxMessageSize) {
        LogMessage(log, 3) << "Multipart message " << static_cast<unsigned long long>(part.messageId)
                           << " exceeds " << m_maxMessageSize << " bytes; dropped.";
        m_records.erase(part.messageId);
        return Dropped;
    }
    record.expectedParts = part.partCount;
    record.receivedParts += 1;
    record.lastArrival = now;
    if (part.partIndex == record.joinedParts) {
        // The next part in order joins the message at once, and so do the
        // parts that came early and waited for it. Parts mostly come in
        // order: each costs one copy and no allocation of its own. The room
        // made follows the parts announced, but never much more than what
        // came: an announced count alone does not make the link hold memory.
        if (record.joinedParts == 0) {
            // The record takes over the spare storage; clear() drops old contents but keeps the
            // capacity.
            record.joined.swap(m_spare);
            record.joined.clear();
            // With 100 parts announced and a first part of 1000 bytes, room for 16000 bytes is
            // reserved.
            record.joined.reserve(std::size_t(std::min<uint32_t>(part.partCount, kReservedParts)) * length);
        }
        record.joined.insert(record.joined.end(), bytes, bytes + length);
        ++record.joinedParts;
        // This relies on the map running in ascending index. If parts arrive as 0, 2, 1, part 2
        // waits, and part 1 then brings it in, taking joinedParts from 1 to 3.
        for (auto it = record.parts.begin(); it != record.parts.end() && it->first == record.joinedParts;
             it = record.parts.erase(it)) {
            record.joined.insert(record.joined.end(), it->second.begin(), it->second.end());
            ++record.joinedParts;
        }
    } else {
        record.parts.emplace(part.partIndex, std::vector<char>(bytes, bytes + length));
    }
    if (record.joinedParts != record.expectedParts)
        return Pending;
    // The swap must come before the erase, which destroys the record and with it the caller's
    // previous vector contents.
    message.swap(record.joined);
    m_records.erase(part.messageId);
    return Complete;
}

void MultipartAssembler::reuse(std::vector<char> &message)
{
    // A larger buffer replaces the spare, and the caller is left with the old one. The bytes in it
    // are not cleared here; add does that on taking it.
    if (message.capacity() <= kKeptRoom && message.capacity() > m_spare.capacity())
        m_spare.swap(message);
}

void MultipartAssembler::expire(TimeStamp now, TimeStamp expiry, LogContext *log)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        const Record &record = it->second;
        // The age runs from the last accepted part, and a record exactly expiry old is kept.
        if (now - record.lastArrival > expiry) {
            LogMessage(log, 3) << "Multipart last recieved at " << record.lastArrival.toText(true, false)
                               << ", " << record.receivedParts << "/" << record.expectedParts
                               << " parts; erasing.";
            // erase returns the following element, so the loop header has no increment.
            it = m_records.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Korvex
