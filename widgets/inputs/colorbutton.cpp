/*
 * Routes each colour change through setColor(), which updates the palette, the label and color_
 * together. The label also serves as the memory of the last shown name, which decides whether
 * colorChanged() is emitted.
 */
#include "widgets/inputs/colorbutton.h"

#include <QColorDialog>

ColorButton::ColorButton(QWidget* parent)
    : QPushButton(parent)
{
    setFlat(true);
    setColor(QColor(QStringLiteral("#FFFFFF")));
    setAutoFillBackground(true);
    connect(this, &QPushButton::clicked, this, &ColorButton::dialogColor);
}

void ColorButton::setColor(const QColor& color)
{
    setPalette(QPalette(color.isValid() ? color : QColor(Qt::white)));
    // Read before setText() overwrites it; with the label shown, setting #ff0000 twice reports
    // once.
    const QString previous = text();
    const QString name = color.isValid() ? color.name() : QStringLiteral("??????");
    if (!textHidden_)
        setText(name);
    // Stored before the signal, so a slot calling color() gets the new value.
    color_ = color;
    if (name != previous)
        emit colorChanged(color_);
}

void ColorButton::setTextHidden(bool hidden)
{
    textHidden_ = hidden;
    if (hidden)
        setText(QString());
}

void ColorButton::dialogColor()
{
    const QColor chosen = QColorDialog::getColor(color_, this, QObject::tr("Select Color"),
                                                 QColorDialog::DontUseNativeDialog);
    // Cancelling the dialog gives an invalid colour and changes nothing.
    if (chosen.isValid())
        setColor(chosen);
}
