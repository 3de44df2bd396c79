#pragma once

class CustomEventsLineEdit;
class QPushButton;
class QWidget;

// The face of both multi-value inputs: a read-only line that stretches and
// a narrow "..." button, laid out on the owner without margins.
namespace MultiInputLine {

void build(QWidget* owner, CustomEventsLineEdit*& line, QPushButton*& button);

} // namespace MultiInputLine
