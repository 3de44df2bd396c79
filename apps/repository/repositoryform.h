#pragma once

#include <QString>
#include <QVariantMap>

class QHttpMultiPart;
class QObject;

// Builds the multipart form of one repository request: the caller's
// parameters with "l", "p" and "act" set over them, one part per entry in
// ascending key order, then the optional file part "fileToUpload".
class RepositoryForm
{
public:
    // The merged entries, in the order they are sent.
    static QVariantMap fields(const QString &act, const QVariantMap &parameters,
                              const QString &email, const QString &password);
    // A value's text on the wire: booleans as "1"/"0", anything else as its
    // text conversion.
    static QString valueText(const QVariant &value);
    // The name a file travels under: its final component without any "-".
    static QString uploadName(const QString &filePath);

    // The form as a multipart body with a parentless QHttpMultiPart. When
    // filePath is not empty its part is added last, streamed from the file;
    // returns null (and sets *error) when the file cannot be opened.
    static QHttpMultiPart *build(const QVariantMap &fields, const QString &filePath,
                                 QString *error);
};
