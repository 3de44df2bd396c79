#include "harrowind/app/logger.h"

Logger::~Logger() = default;

void Logger::write(const std::string &line, int32_t, uint32_t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text.append(line.data(), int(line.size()));
    m_text.append("\r\n");
}

QByteArray Logger::text() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
}
