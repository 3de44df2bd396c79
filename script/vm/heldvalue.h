#pragma once

// A value of a BINOP of type T held in registers by the machine's direct
// forms: a T, or a comparison's truth held as 0 or 1 (what reading a bool
// as T gives).
template <typename T> struct HeldValue
{
    T value;
    bool truth;
};
