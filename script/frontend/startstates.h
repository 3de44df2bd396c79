#pragma once

namespace PascalLike {

// First character of a token -> the scanner state that reads it, hashed by
// the code modulo 128. Codes without an entry answer 0 (no token starts
// there).
class StartStates
{
public:
    StartStates() = default;
    ~StartStates();
    StartStates(const StartStates&) = delete;
    StartStates& operator=(const StartStates&) = delete;

    // The new entry goes to the front of its bucket.
    void set(int code, int state);
    int state(int code) const;

private:
    struct Elem
    {
        int code;
        int state;
        Elem* next;
    };
    static constexpr int Buckets = 128;
    static int bucketOf(int code) { return int(unsigned(code) % Buckets); }
    Elem* m_buckets[Buckets] = {};
};

} // namespace PascalLike
