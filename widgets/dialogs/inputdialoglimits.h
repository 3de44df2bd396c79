#pragma once

#include <QDialog>

class QLineEdit;

// A modal one-line text input whose line can be limited to a maximum length
// and to a regular expression (QRegExp syntax, case-sensitive). An invalid
// pattern is reported on the debug output and leaves the input free.
class InputDialogLimits : public QDialog
{
    Q_OBJECT

public:
    InputDialogLimits(const QString& title, const QString& label, const QString& text,
                      QWidget* parent = nullptr);

    void setMaxLength(int length);
    int maxLength() const { return maxLength_; }
    void setRegExp(const QString& pattern);
    QString regExp() const { return pattern_; }
    QString text() const;

    // Runs a dialog; *ok tells whether it was accepted. maxLength 0 or less
    // and an empty regExp leave the line unlimited.
    static QString getText(const QString& title, const QString& label, const QString& text, bool* ok,
                           int maxLength = 0, const QString& regExp = QString());

private:
    QLineEdit* line_;
    int maxLength_;
    QString pattern_;
};
