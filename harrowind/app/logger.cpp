#include "harrowind/app/logger.h"

Logger::Logger() = default;

Logger::Logger(const QString &fileName) : m_file(fileName)
{
}

Logger::~Logger() = default;

void Logger::write(const std::string &line, int32_t, uint32_t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int start = m_text.size();
    m_text.append(line.data(), int(line.size()));
    m_text.append("\r\n");
    if (m_file.fileName().isEmpty())
        return;
    // An open failure is not reported (there is nowhere to report it); the
    // lines stay in memory.
    if (!m_opened && !m_tried) {
        m_tried = true;
        m_opened = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (m_opened) {
        m_file.write(m_text.constData() + start, m_text.size() - start);
        m_file.flush();
    }
}

QByteArray Logger::text() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
}
