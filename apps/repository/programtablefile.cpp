/*
 * Loads a table file in full or not at all, and keeps an unreadable one from being overwritten.
 * load() sets the state that save() acts on: only after Unreadable does save() compare with the
 * starting document and move the old file away. setStartingDocument() therefore belongs after
 * loading and before the first save.
 */
#include "apps/repository/programtablefile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kFormat = QStringLiteral("extensionGuess");
} // namespace

ProgramTableFile::ProgramTableFile(const QString &fileName, const QString &member)
    : m_fileName(fileName)
    , m_member(member)
{
}

ProgramTableFile::State ProgramTableFile::load(DataTree &document)
{
    m_problem.clear();
    document.clear();
    if (!QFileInfo::exists(m_fileName))
        return m_state = State::Missing;
    // Assumed until every check has passed, so that the early returns below report Unreadable.
    m_state = State::Unreadable;
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_problem = file.errorString();
        return m_state;
    }
    const QByteArray bytes = file.readAll();
    const QString format = DataTree::guessFormat(m_fileName, kFormat);
    // Parsed into a local tree, so the caller's document stays empty when a check fails.
    DataTree read;
    if (bytes.isEmpty())
        m_problem = QStringLiteral("the file is empty");
    else if (format == QLatin1String("yaml") && !bytes.endsWith('\n'))
        // The program ends every line it writes; a file cut short does not.
        m_problem = QStringLiteral("the file ends in the middle of a line");
    else if (!read.parse(bytes, format, &m_problem))
        m_problem = m_problem.isEmpty() ? QStringLiteral("the file does not parse") : m_problem;
    else
        m_problem = tableProblem(read);
    if (!m_problem.isEmpty())
        return m_state;
    document = read;
    return m_state = State::Loaded;
}

QString ProgramTableFile::tableProblem(const DataTree &document) const
{
    if (document.kind() != DataTree::Map || !document.contains(m_member))
        return QStringLiteral("the file holds no \"%1\"").arg(m_member);
    const DataTree table = document.value(m_member);
    if (table.kind() != DataTree::Map)
        return QStringLiteral("\"%1\" is not a table").arg(m_member);
    // A table without "cols" passes with no check of its rows.
    if (!table.contains(QStringLiteral("cols")))
        return QString();
    // With 3 columns, a second row of 2 cells gives "row 2 has 2 cells for 3 columns"; the message
    // counts rows from 1.
    const int columns = table.value(QStringLiteral("cols")).size();
    const DataTree rows = table.value(QStringLiteral("rows"));
    for (int i = 0; i < rows.size(); ++i) {
        const DataTree &row = rows.at(i);
        if (row.kind() != DataTree::List || row.size() != columns)
            return QStringLiteral("row %1 has %2 cells for %3 columns").arg(i + 1).arg(row.size()).arg(columns);
    }
    return QString();
}

bool ProgramTableFile::save(const DataTree &document, QString *error)
{
    if (m_state == State::Unreadable) {
        if (document == m_starting)
            return true;
        const QString stem = m_fileName + QStringLiteral(".unreadable-")
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        // QFile::rename() does not replace an existing file, so a taken name gets "-2", then "-3"
        // and so on.
        QString aside = stem;
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = stem + QStringLiteral("-%1").arg(n);
        QFile file(m_fileName);
        if (file.exists() && !file.rename(aside)) {
            if (error)
                *error = QStringLiteral("cannot move %1 aside: %2").arg(m_fileName, file.errorString());
            return false;
        }
        m_asidePath = aside;
        // The old file is out of the way, so later saves go straight to writing instead of moving
        // the new file aside as well.
        m_state = State::Missing;
    }
    return document.save(m_fileName, kFormat, QDataStream::BigEndian, error);
}
