#pragma once

#include <QFont>
#include <QPushButton>

// A push button that shows a font as "  family;  size  " and opens the font
// dialog to choose another. GUI thread only.
class FontButton : public QPushButton
{
    Q_OBJECT

public:
    explicit FontButton(QWidget* parent = nullptr);

    void setCurrentFont(const QFont& font);
    QFont currentFont() const { return font_; }

signals:
    void fontChanged(const QFont& font);

protected slots:
    void dialogFont();

private:
    void updateLabel();

    QFont font_;
};
