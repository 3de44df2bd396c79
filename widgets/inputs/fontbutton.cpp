/*
 * Dialog choices and owner calls both pass through setCurrentFont, which relabels the button and
 * emits fontChanged only when the font differs.
 */
#include "widgets/inputs/fontbutton.h"

#include <QFontDialog>

FontButton::FontButton(QWidget* parent)
    : QPushButton(parent)
{
    setAutoFillBackground(true);
    setPalette(QPalette(QColor(QStringLiteral("#FFFFFF")), QColor(QStringLiteral("#FFFFFF"))));
    updateLabel();
    connect(this, &QPushButton::clicked, this, &FontButton::dialogFont);
}

void FontButton::setCurrentFont(const QFont& font)
{
    const bool changed = font != font_;
    font_ = font;
    if (!changed)
        return;
    updateLabel();
    emit fontChanged(font_);
}

void FontButton::updateLabel()
{
    // A font sized in pixels has a pointSize() of -1, so the label then shows -1 as its size.
    setText(QStringLiteral("  %1;  %2  ").arg(font_.family()).arg(font_.pointSize()));
}

void FontButton::dialogFont()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font_, this, tr("Select font"));
    if (ok)
        setCurrentFont(chosen);
}
