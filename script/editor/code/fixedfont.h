#pragma once

#include <QFont>

// A fixed-pitch font of the given point size for code and hints. It is asked
// for by style, so every platform picks its own monospace family.
QFont editorFixedFont(int pointSize);
