/*
 * Splits the map in two tiers, so that codes outside the table cost a list node and a linear
 * search.
 */
#include "script/frontend/startstates.h"

namespace PascalLike {

StartStates::~StartStates()
{
    while (m_others) {
        Elem* next = m_others->next;
        delete m_others;
        m_others = next;
    }
}

void StartStates::set(int code, int state)
{
    // As unsigned, a negative code turns huge: -1 goes to the list instead of indexing before the
    // table.
    if (unsigned(code) < unsigned(Direct)) {
        m_direct[code] = state;
        return;
    }
    for (Elem* e = m_others; e; e = e->next) {
        if (e->code == code) {
            e->state = state;
            return;
        }
    }
    m_others = new Elem{code, state, m_others};
}

int StartStates::otherState(int code) const
{
    for (const Elem* e = m_others; e; e = e->next) {
        if (e->code == code)
            return e->state;
    }
    return 0;
}

} // namespace PascalLike
