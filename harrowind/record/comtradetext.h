#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// Pieces of the COMTRADE text files that do not depend on the record.
namespace ComtradeText {

// A relay text made safe for one field of a comma-separated line: commas
// and control characters become '_'; other bytes stay as the relay sent them.
QByteArray field(const QByteArray &text);

// A number in the general form with six significant digits (as printf's
// %g), the same on every system locale.
QByteArray number(double value);

// value right-aligned in width characters, blanks on the left; a longer
// number is written whole.
void appendRightAligned(std::vector<char> &out, int64_t value, int width);

// Writes bytes as the whole content of fileName through a temporary file
// renamed at the end, so a failed write leaves no partial file under the
// name. error, when given, receives why a write failed.
bool saveWhole(const QString &fileName, const char *bytes, size_t size,
               std::string *error = nullptr);

} // namespace ComtradeText
