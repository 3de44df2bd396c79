#pragma once

namespace PascalLike {

// First character of a token -> the scanner state that reads it. Codes
// below 128 are looked up in a table; the few others (the end of input)
// in a list. Codes without an entry answer 0 (no token starts there).
class StartStates
{
public:
    StartStates() = default;
    ~StartStates();
    StartStates(const StartStates&) = delete;
    StartStates& operator=(const StartStates&) = delete;

    // Replaces the state of code, if it had one.
    void set(int code, int state);
    int state(int code) const
    {
        return unsigned(code) < unsigned(Direct) ? m_direct[code] : otherState(code);
    }

private:
    struct Elem
    {
        int code;
        int state;
        Elem* next;
    };
    static constexpr int Direct = 128;
    int otherState(int code) const;
    int m_direct[Direct] = {};
    Elem* m_others = nullptr;
};

} // namespace PascalLike
