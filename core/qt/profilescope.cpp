/*
 * Ties one profiling section's start and stop to an object's lifetime.
 */
#include "core/qt/profilescope.h"

#include "core/qt/profiling.h"

ProfileScope::ProfileScope(const QString &name)
    : m_name(name)
{
    Profiling::start(m_name, false);
}

ProfileScope::~ProfileScope() { Profiling::stop(m_name); }
