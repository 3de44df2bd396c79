#pragma once

#include <string>

#include "core/link/socketframe.h"

namespace Korvex {

// A text line ended by a line feed, for simple peers.
class LineFrame : public SocketFrame
{
public:
    LineFrame() = default;
    explicit LineFrame(std::string text) : m_text(std::move(text)) {}

    int readFromByteStream(ByteStream &stream) override;
    int writeToByteStream(ByteStream &stream) override;

    std::string text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }

private:
    std::string m_text;
};

// The text without its trailing white space (line feed included).
std::string trimRight(const std::string &text);

} // namespace Korvex
