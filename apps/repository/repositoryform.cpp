/*
 * Turns the parameters of a request into a multipart form. fields() merges the values; build()
 * walks the map it is given, converts each value with valueText() and appends the file under the
 * name from uploadName(). The two are separate calls, so build() sends just what its map holds and
 * adds no credentials itself.
 */
#include "apps/repository/repositoryform.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QHttpPart>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>

QVariantMap RepositoryForm::fields(const QString &act, const QVariantMap &parameters,
                                   const QString &email, const QString &password)
{
    // QVariantMap orders its keys by UTF-16 code units, which is the order
    // the parts go out in.
    QVariantMap merged = parameters;
    // insert() replaces an existing entry, so these three values win over the same keys in
    // parameters.
    merged.insert(QStringLiteral("l"), email);
    merged.insert(QStringLiteral("p"), password);
    merged.insert(QStringLiteral("act"), act);
    return merged;
}

QString RepositoryForm::valueText(const QVariant &value)
{
    // QVariant's own conversion would give "true" or "false".
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

QString RepositoryForm::uploadName(const QString &filePath)
{
    // Split on the last separator of either kind so that a path written
    // with drive letter and forward or backward slashes gives the same name.
    const int slash = std::max(filePath.lastIndexOf(QLatin1Char('/')),
                               filePath.lastIndexOf(QLatin1Char('\\')));
    // Without a separator slash is -1 and the whole path is kept; "data/a-b.txt" gives "ab.txt".
    QString name = filePath.mid(slash + 1);
    name.remove(QLatin1Char('-'));
    return name;
}

QHttpMultiPart *RepositoryForm::build(const QVariantMap &fields, const QString &filePath,
                                      QString *error)
{
    // Held by a unique_ptr so that the early return below frees the parts added so far.
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition",
                          "form-data; name=\"" + it.key().toLatin1() + '"');
        part.setBody(valueText(it.value()).toUtf8());
        form->append(part);
    }
    if (!filePath.isEmpty()) {
        auto file = std::make_unique<QFile>(filePath);
        if (!file->open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Failed to read file %1: %2").arg(filePath, file->errorString());
            return nullptr;
        }
        const QString name = uploadName(filePath);
        qDebug().noquote() << "attachFilename=" + filePath + ", baseName=" + name;
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        part.setRawHeader("Content-Disposition",
                          "form-data; name=\"fileToUpload\"; filename=\"" + name.toUtf8() + '"');
        part.setBodyDevice(file.get());
        // The part only points at the device, so the file must live as long as the form; as the
        // form's child it is deleted with it.
        file.release()->setParent(form.get());
        form->append(part);
    }
    return form.release();
}
