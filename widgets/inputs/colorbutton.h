#pragma once

#include <QColor>
#include <QPushButton>

// A flat push button whose face shows a colour, labelled with the colour's
// name ("#rrggbb", "??????" when invalid) unless the text is hidden; a click
// opens the colour dialog. GUI thread only.
class ColorButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ColorButton(QWidget* parent = nullptr);

    // Reports colorChanged when the shown name changes; with the text
    // hidden the label is empty, so every call reports.
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    void setTextHidden(bool hidden);

signals:
    void colorChanged(const QColor& color);

protected slots:
    void dialogColor();

private:
    QColor color_;
    bool textHidden_ = false;
};
