/*
 * Writes and parses SPA text messages, as queries or as answers depending on the regime. Writing
 * assembles the text from the fields in one go. Reading runs a small parser over the readable
 * bytes and stores the fields only when the whole message matches, then skips exactly the bytes it
 * used. Message types and categories are kept as numbers and mapped to letters through two
 * strings.
 */
#include "harrowind/frames/spaframe.h"

#include "core/io/bytestream.h"

#include <cstring>
#include <sstream>

namespace Korvex {

namespace {

// A letter's position plus one is its number, so reordering either string changes the meaning of
// stored numbers.
const char kMessageLetters[] = "RWDNA";        // types 1 .. 5
const char kCategoryLetters[] = "IOSVMCFTDLBA"; // categories 1 .. 12

// Longest number token taken as a number; longer ones are broken.
constexpr size_t kMaxNumberDigits = 9;

// Reads the grammar of a SPA message from a run of bytes.
class SpaParser
{
public:
    // The parser keeps pointers into the caller's bytes, which must stay in place while it is
    // used.
    SpaParser(const char *bytes, size_t size) : p(bytes), end(bytes + size) {}

    // A mismatch consumes nothing, so callers can also use this to test for an optional separator.
    bool literal(char c)
    {
        if (p == end || *p != c)
            return false;
        ++p;
        return true;
    }
    bool letter(char &c)
    {
        if (p == end)
            return false;
        c = *p++;
        return true;
    }
    static bool isDelimiter(char c, bool number)
    {
        // Numbers also end at a capital letter because the grammar puts letters straight after
        // them: "12I3" gives 12 and leaves "I3". Value tokens may contain capitals.
        return c == ':' || c == '\r' || c == '\n' || c == '/' || c == '&'
               || (number && c >= 'A' && c <= 'Z');
    }
    std::string token(bool number)
    {
        const char *start = p;
        while (p != end && !isDelimiter(*p, number))
            ++p;
        return std::string(start, p);
    }
    // A signed decimal number token; empty gives -1.
    bool number(int &value)
    {
        const std::string t = token(true);
        if (t.empty()) {
            value = -1;
            return true;
        }
        size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
        // A lone sign is refused. With at most nine digits the value stays within 999999999, which
        // fits an int.
        if (i == t.size() || t.size() - i > kMaxNumberDigits)
            return false;
        long v = 0;
        for (; i < t.size(); ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            v = v * 10 + (t[i] - '0');
        }
        value = int(t[0] == '-' ? -v : v);
        return true;
    }
    // There is one item more than there are slashes: "a//b" gives "a", "" and "b", and no text at
    // all gives a single empty item.
    std::vector<std::string> list(bool number)
    {
        std::vector<std::string> items{token(number)};
        while (literal('/'))
            items.push_back(token(number));
        return items;
    }
    // Accepts "3" as 3 to 3 and "3/7" as 3 to 7, but refuses "3/" and "1/2/3". The first pass
    // checks the number of items, the second converts them.
    bool range(int &from, int &to)
    {
        const char *start = p;
        const std::vector<std::string> items = list(true);
        // Back to the start, since list() has already consumed the items that number() is about to
        // read.
        p = start;
        if ((items.size() != 1 && items.size() != 2))
            return false;
        // Empty items must be caught here because number() would accept them as -1.
        for (const std::string &item : items)
            if (item.empty())
                return false;
        if (!number(from))
            return false;
        to = from;
        if (items.size() == 2 && !(literal('/') && number(to)))
            return false;
        return true;
    }
    bool checksum(std::string &text)
    {
        if (end - p < 2)
            return false;
        // The two characters are taken as they stand; they are not compared with the message's
        // content.
        text.assign(p, 2);
        p += 2;
        return true;
    }
    size_t consumed(const char *start) const { return size_t(p - start); }

private:
    const char *p;
    const char *end;
};

// The counterpart of list(): "10" and "20" become "10/20", and no values become an empty string.
std::string joined(const std::vector<std::string> &values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += '/';
        out += values[i];
    }
    return out;
}

} // namespace

SpaFrame::SpaFrame(int regime) : m_regime(regime)
{
}

SpaFrame::~SpaFrame() = default;

void SpaFrame::setChannels(int from, int to)
{
    m_channelFrom = from;
    // A to of -1 stands for a single channel, stored as a range with equal ends, which the writer
    // prints as one number.
    m_channelTo = to == -1 ? from : to;
}

void SpaFrame::setDataNumbers(int from, int to)
{
    m_dataFrom = from;
    m_dataTo = to == -1 ? from : to;
}

char SpaFrame::messageTypeLetter(int type)
{
    return type >= 1 && type <= 5 ? kMessageLetters[type - 1] : '?';
}

int SpaFrame::messageTypeOf(char letter)
{
    // strchr also finds the terminating zero, so a zero letter is excluded first; otherwise it
    // would count as type 6. R gives 1, A gives 5, and an unknown letter 0.
    const char *at = letter ? std::strchr(kMessageLetters, letter) : nullptr;
    return at ? int(at - kMessageLetters) + 1 : 0;
}

char SpaFrame::categoryLetter(int category)
{
    return category >= 1 && category <= 12 ? kCategoryLetters[category - 1] : '?';
}

int SpaFrame::categoryOf(char letter)
{
    const char *at = letter ? std::strchr(kCategoryLetters, letter) : nullptr;
    return at ? int(at - kCategoryLetters) + 1 : 0;
}

int SpaFrame::writeToByteStream(ByteStream &out)
{
    std::string text;
    if (m_regime == Query) {
        // Slave 5, type 1, channels 1 to 4, category 1, data number 1 and checksum "XX" give
        // ">5R1/4I1:XX" and a carriage return. The checksum is written as stored, not computed
        // here.
        text = ">" + std::to_string(m_slave) + messageTypeLetter(m_messageType)
               + std::to_string(m_channelFrom);
        if (m_channelTo != m_channelFrom)
            text += "/" + std::to_string(m_channelTo);
        text += categoryLetter(m_dataCategory);
        text += std::to_string(m_dataFrom);
        if (m_dataTo != m_dataFrom)
            text += "/" + std::to_string(m_dataTo);
        if (m_messageType == WriteMessage)
            text += ":" + joined(m_values);
        text += ":" + m_checksum + "\r";
    } else {
        // Slave 5, type 3, values 10 and 20 and checksum "XX" give "<5D:10/20:XX" between a
        // leading line feed and a closing CR LF.
        text = "\n<" + std::to_string(m_slave) + messageTypeLetter(m_messageType) + ":"
               + joined(m_values) + ":" + m_checksum + "\r\n";
    }
    out.putBytes(text.data(), text.size());
    return 0;
}

// The result is ReadComplete or ReadBroken; a message cut short is also broken. A broken one
// consumes nothing and leaves the fields unchanged.
int SpaFrame::readFromByteStream(ByteStream &in)
{
    ByteBuffer &buffer = *in.buffer();
    const std::ptrdiff_t size = buffer.readable();
    static const char empty[1] = {0};
    const char *start = size > 0 ? buffer.readPointer(size) : empty;
    SpaParser parse(start, size_t(size));

    char type = 0;
    int slave = 0;
    if (m_regime == Query) {
        int chFrom = 0, chTo = 0, dnFrom = 0, dnTo = 0;
        char category = 0;
        std::vector<std::string> values;
        std::string sum;
        // Each test consumes its part of the text, so their order is the grammar itself. The slave
        // < 0 test also rejects an absent slave number, which number() reports as -1.
        if (!parse.literal('>') || !parse.number(slave) || slave < 0 || !parse.letter(type)
            || (type != 'R' && type != 'W') || !parse.range(chFrom, chTo)
            || !parse.letter(category) || categoryOf(category) == 0
            || !parse.range(dnFrom, dnTo) || !parse.literal(':'))
            return ReadBroken;
        // Only a write query has a value list, with a colon of its own before the checksum.
        if (type == 'W') {
            values = parse.list(false);
            if (!parse.literal(':'))
                return ReadBroken;
        }
        if (!parse.checksum(sum) || !parse.literal('\r'))
            return ReadBroken;
        // Parsing has succeeded from here on, so the fields change together or not at all.
        m_slave = slave;
        m_messageType = messageTypeOf(type);
        m_channelFrom = chFrom;
        m_channelTo = chTo;
        m_dataCategory = categoryOf(category);
        m_dataFrom = dnFrom;
        m_dataTo = dnTo;
        m_values = values;
        m_checksum = sum;
    } else {
        std::vector<std::string> values;
        std::string sum;
        // Answers accept the letters A, D and N only, and have no channel, category or data
        // number; those fields keep their earlier values.
        if (!parse.literal('\n') || !parse.literal('<') || !parse.number(slave) || slave < 0
            || !parse.letter(type) || (type != 'A' && type != 'D' && type != 'N')
            || !parse.literal(':'))
            return ReadBroken;
        values = parse.list(false);
        // "<1A::XX": no values rather than one empty value.
        if (values.size() == 1 && values[0].empty())
            values.clear();
        if (!parse.literal(':') || !parse.checksum(sum) || !parse.literal('\r')
            || !parse.literal('\n'))
            return ReadBroken;
        m_slave = slave;
        m_messageType = messageTypeOf(type);
        m_values = values;
        m_checksum = sum;
    }
    // Only the message's own bytes are skipped, so what follows remains for the next read.
    in.skip(std::ptrdiff_t(parse.consumed(start)));
    return ReadComplete;
}

std::string SpaFrame::describe() const
{
    std::ostringstream s;
    s << "created:" << time().toText() << " _queryType:" << m_messageType
      << " _dataType:" << m_dataCategory << " _regime:" << m_regime
      << " _slaveNumber:" << m_slave << " _channelNumber:" << m_channelFrom << "," << m_channelTo
      << " _dataNumber:" << m_dataFrom << "," << m_dataTo << " _datas:" << joined(m_values)
      << " _checksum:" << m_checksum;
    return s.str();
}

} // namespace Korvex
