#pragma once

class QPushButton;

// The width a push button needs to show its whole text: the text, the
// style's frame and its margins. Unlike the button's size hint it has no
// floor of the style's own (Fusion makes every text button at least 80
// pixels wide), so that a row of short buttons leaves room to its fields.
int textButtonWidth(const QPushButton* button);
