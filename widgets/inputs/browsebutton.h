#pragma once

#include <QPushButton>

class QLineEdit;

// The "..." button that sits at the right end inside a path line edit; the
// line's text stops short of it.
class BrowseButton : public QPushButton
{
    Q_OBJECT

public:
    explicit BrowseButton(QLineEdit* line);
};
