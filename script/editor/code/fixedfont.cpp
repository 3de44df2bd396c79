/*
 * Starts from the system's fixed font and adds hints that keep a substitute monospaced.
 */
#include "script/editor/code/fixedfont.h"

#include <QFontDatabase>

QFont editorFixedFont(int pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(pointSize);
    return font;
}
