#pragma once

#include "config/document/datatree.h"

#include <QString>

// A package program's own table file in the working directory
// ("Tarvelin-config.yaml", "Mosswick-list.yaml"): a document whose one
// member holds a table in the export layout ("cols" and "rows").
//
// A file that cannot be read whole (it does not parse, is empty, ends in
// the middle of a line, or a row has not as many cells as the table has
// columns) is not used and never written over: it stays as it is while the
// program saves the document it started with, and is moved aside as
// "<name>.unreadable-<yyyyMMdd-hhmmss>" before a changed table takes its
// place. The caller tells the user; problem() says what is wrong.
class ProgramTableFile
{
public:
    enum class State { Missing, Loaded, Unreadable };

    ProgramTableFile(const QString &fileName, const QString &member);

    const QString &fileName() const { return m_fileName; }
    State state() const { return m_state; }
    QString problem() const { return m_problem; }
    // Where save() moved an unreadable file; empty until then.
    QString asidePath() const { return m_asidePath; }

    // Reads the file; only Loaded leaves a document in document.
    State load(DataTree &document);
    // The document the program holds once loading is done: saving this same
    // document over an unreadable file writes nothing.
    void setStartingDocument(const DataTree &document) { m_starting = document; }
    // False when the file could not be moved aside or written; error says why.
    bool save(const DataTree &document, QString *error = nullptr);

private:
    QString tableProblem(const DataTree &document) const;

    QString m_fileName;
    QString m_member;
    State m_state = State::Missing;
    QString m_problem;
    QString m_asidePath;
    DataTree m_starting;
};
