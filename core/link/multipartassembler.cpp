#include "core/link/multipartassembler.h"

#include <algorithm>

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/link/multipartframe.h"
#include "core/log/logcontext.h"
#include "core/log/logmessage.h"

namespace Korvex {

std::vector<MultipartFrame *> MultipartAssembler::split(SocketFrame &frame, uint32_t partSize,
                                                        uint64_t messageId)
{
    if (partSize == 0)
        partSize = 1;
    auto *first = new MultipartFrame;
    {
        ByteBuffer buffer(&first->data);
        ByteStream stream(&buffer, byteOrderMode(1, 1, 1));
        frame.writeToByteStream(stream);
        first->data.resize(static_cast<size_t>(buffer.size()));
    }
    std::vector<MultipartFrame *> parts{first};
    const size_t encoded = first->data.size();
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
    if (part.partIndex >= part.partCount || part.partCount > m_maxPartCount) {
        LogMessage(log, 3) << "Multipart message " << static_cast<unsigned long long>(part.messageId)
                           << " announces " << part.partCount << " parts; dropped.";
        m_records.erase(part.messageId);
        return Dropped;
    }
    Record &record = m_records[part.messageId];
    if (record.receivedParts > 0 && record.expectedParts != part.partCount) {
        LogMessage(log, 3) << "Multipart message " << static_cast<unsigned long long>(part.messageId)
                           << " parts disagree on their count; dropped.";
        m_records.erase(part.messageId);
        return Dropped;
    }
    if (record.parts.count(part.partIndex)) {
        KORVEX_LOG(log, 7) << "Multipart part " << part.partIndex << " arrived twice; ignored.";
        return Dropped;
    }
    record.bytes += part.data.size();
    if (record.bytes > m_maxMessageSize) {
        LogMessage(log, 3) << "Multipart message " << static_cast<unsigned long long>(part.messageId)
                           << " exceeds " << m_maxMessageSize << " bytes; dropped.";
        m_records.erase(part.messageId);
        return Dropped;
    }
    record.expectedParts = part.partCount;
    record.receivedParts += 1;
    record.lastArrival = now;
    record.parts.emplace(part.partIndex, std::make_shared<MultipartFrame>(part));
    if (record.receivedParts != record.expectedParts)
        return Pending;
    message.clear();
    message.reserve(static_cast<size_t>(record.bytes));
    for (const auto &entry : record.parts)
        message.insert(message.end(), entry.second->data.begin(), entry.second->data.end());
    m_records.erase(part.messageId);
    return Complete;
}

void MultipartAssembler::expire(TimeStamp now, TimeStamp expiry, LogContext *log)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        const Record &record = it->second;
        if (now - record.lastArrival > expiry) {
            LogMessage(log, 3) << "Multipart last recieved at " << record.lastArrival.toText(true, false)
                               << ", " << record.receivedParts << "/" << record.expectedParts
                               << " parts; erasing.";
            it = m_records.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Korvex
