/*
 * Parses a repository answer and lifts its three known fields into a NetworkResult. The JSON
 * object is first turned into nested QVariants, from which "code", "errorText" and "result" are
 * then read. A body that does not parse gives a failure with the parser's message; valid JSON that
 * is no object leaves the map empty and so gives a failure with an empty text.
 */
#include "apps/repository/jsonreply.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace {

// "code" counts as success when it is true, a non-zero number or a text
// other than "", "0" and "false" (QVariant's own boolean conversion).
bool codeIsTrue(const QVariantMap &answer)
{
    // An answer without "code" counts as failed.
    const auto it = answer.constFind(QStringLiteral("code"));
    return it != answer.constEnd() && it->toBool();
}

// QJsonValue::toVariant gives integral numbers as qlonglong; the callers
// get every number as a double.
QVariant toVariant(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        QVariantMap map;
        // Kept in a variable because toObject() returns a new object each time, and begin() and
        // end() must belong to the same one.
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), toVariant(it.value()));
        return map;
    }
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue &element : value.toArray())
            list.append(toVariant(element));
        return list;
    }
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool();
    // A JSON null becomes an invalid QVariant, but its key or its place in the list stays.
    default:
        return QVariant();
    }
}

} // namespace

NetworkResult JsonReply::parse(const QByteArray &body, const QString &contentType)
{
    // This only logs. The parser below decides, so a body with white space before its "{" is
    // logged and still parsed.
    if (!body.startsWith('{'))
        qDebug().noquote() << QStringLiteral("invalid body: %1 bytes of %2")
                                  .arg(body.size())
                                  .arg(contentType.isEmpty() ? QStringLiteral("no stated type") : contentType.left(80));
    NetworkResult result;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.ok = false;
        result.errorText = parseError.errorString();
        return result;
    }
    QVariantMap answer;
    if (document.isObject())
        answer = toVariant(document.object()).toMap();
    result.ok = codeIsTrue(answer);
    result.errorText = answer.value(QStringLiteral("errorText")).toString();
    result.result = answer.value(QStringLiteral("result"));
    return result;
}
