#include "script/frontend/startstates.h"

namespace PascalLike {

StartStates::~StartStates()
{
    for (Elem* e : m_buckets) {
        while (e) {
            Elem* next = e->next;
            delete e;
            e = next;
        }
    }
}

void StartStates::set(int code, int state)
{
    Elem*& head = m_buckets[bucketOf(code)];
    head = new Elem{code, state, head};
}

int StartStates::state(int code) const
{
    for (const Elem* e = m_buckets[bucketOf(code)]; e; e = e->next) {
        if (e->code == code)
            return e->state;
    }
    return 0;
}

} // namespace PascalLike
