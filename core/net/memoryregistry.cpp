#include "core/net/memoryregistry.h"

#include <map>
#include <mutex>

namespace Korvex {

namespace {

struct Registry
{
    std::mutex lock;
    std::map<std::string, std::shared_ptr<MemoryRegistry::Pipe>> pipes;
};

Registry &registry()
{
    static Registry *instance = new Registry; // outlives every static channel
    return *instance;
}

} // namespace

std::shared_ptr<MemoryRegistry::Pipe> MemoryRegistry::find(const std::string &name)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.pipes.find(name);
    return it == r.pipes.end() ? nullptr : it->second;
}

bool MemoryRegistry::claim(const std::string &name, const void *owner)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.pipes.find(name);
    if (it != r.pipes.end())
        return it->second->owner == owner;
    auto pipe = std::make_shared<Pipe>();
    pipe->owner = owner;
    r.pipes.emplace(name, std::move(pipe));
    return true;
}

void MemoryRegistry::release(const std::string &name, const void *owner)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.pipes.find(name);
    if (it != r.pipes.end() && it->second->owner == owner)
        r.pipes.erase(it);
}

} // namespace Korvex
