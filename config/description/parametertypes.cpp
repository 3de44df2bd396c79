/*
 * Hands out one shared, constant list of type names by reference, without copying it. Call it only
 * after static start-up, because the list's construction order against objects in other files is
 * not fixed.
 */
#include "config/description/parametertypes.h"

namespace {
// Built during static start-up and only read afterwards.
const QStringList typeNames = {
    QStringLiteral("bool"),   QStringLiteral("int8"),    QStringLiteral("uint8"),
    QStringLiteral("int16"),  QStringLiteral("uint16"),  QStringLiteral("int32"),
    QStringLiteral("uint32"), QStringLiteral("int64"),   QStringLiteral("uint64"),
    QStringLiteral("float32"), QStringLiteral("float64"), QStringLiteral("string"),
};
} // namespace

const QStringList& parameterTypeNames()
{
    return typeNames;
}
