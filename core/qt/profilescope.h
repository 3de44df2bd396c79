#pragma once

#include <QString>

// Times a named section from construction to destruction (Profiling::start
// and Profiling::stop).
class ProfileScope
{
public:
    explicit ProfileScope(const QString &name);
    ~ProfileScope();

    ProfileScope(const ProfileScope &) = delete;
    ProfileScope &operator=(const ProfileScope &) = delete;

private:
    QString m_name;
};
