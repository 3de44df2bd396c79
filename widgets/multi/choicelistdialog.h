#pragma once

#include <QDialog>

class SortableListBoxInput;

// The small modal dialog of the multi-value inputs: one labelled check list
// and the two buttons. The caller fills the list, runs exec() and reads the
// ticked names. The button texts come translated in the caller's context.
class ChoiceListDialog : public QDialog
{
    Q_OBJECT

public:
    ChoiceListDialog(const QString& rowLabel, const QString& windowTitle, const QString& okText,
                     const QString& cancelText);

    SortableListBoxInput* list() const { return list_; }

private:
    SortableListBoxInput* list_;
};
