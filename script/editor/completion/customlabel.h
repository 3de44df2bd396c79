#pragma once

#include <QLabel>

// A label as wide as its text at the font's average character width, so a
// long signature is never squeezed by the hint frame's layout.
class CustomLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
