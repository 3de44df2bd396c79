#pragma once

#include <QDialog>
#include <QList>

class DataTree;
class TableDelegate;
class TableDescription;
class TreeItemConfigField;

// Edits one row of a table as a form: a labelled editor per visible field,
// made, filled and read by a private TableDelegate. The row is a document
// map from field id to value, as a table stores it; it changes only when
// "Ok" applies the editors. Neither description nor row is owned; both must
// outlive the dialog. GUI thread only.
class EditorDialog : public QDialog
{
    Q_OBJECT

public:
    EditorDialog(const TableDescription* description, DataTree* row, QWidget* parent = nullptr);

    // The editors in form order, null for a field without one.
    QList<QWidget*> editors() const { return editors_; }

public slots:
    // Stores every value the delegate accepts into the row and accepts the
    // dialog; a refused value leaves its entry as it was.
    void applySettings();

private:
    TableDelegate* delegate_;
    const TableDescription* description_;
    QList<QWidget*> editors_;
    QList<const TreeItemConfigField*> fields_;
    DataTree* row_;
};
