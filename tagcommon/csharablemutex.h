#pragma once

#include <memory>

namespace boost { namespace interprocess { class interprocess_sharable_mutex; } }

namespace Vuskelt {

// A process-local reader/writer mutex shared by reference: copies lock the
// same mutex, which is freed with the last copy. Only the exclusive mode is
// used. Not recursive: a thread that takes it twice waits for ever.
class CSharableMutex
{
public:
    CSharableMutex();

    void lockExclusive();
    void unlockExclusive();
    // Takes the mutex only when nobody holds it; true when taken.
    bool tryLockExclusive();

private:
    std::shared_ptr<boost::interprocess::interprocess_sharable_mutex> m_mutex;
};

} // namespace Vuskelt
