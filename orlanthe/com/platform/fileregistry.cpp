/*
 * Keeps a tree of keys and text values in one text file. A public call turns its root and key into
 * a full path and opens a Session, which takes the lock and parses the whole file into a map.
 * Writers go through change(), which runs an edit on that map and saves only when the edit returns
 * true; readers search the map and drop it. Nothing is cached between calls, so each one sees what
 * other processes last wrote. The only state shared inside the process is the failure counter
 * changesLeft.
 */
#include "orlanthe/com/platform/fileregistry.h"

#include "core/util/filereplacer.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// parse() demands exactly this first line, so altering it turns every existing file into invalid
// data.
constexpr const char *header = "Korvex COM registry 1";

// Negative means that no failure is planned; save() counts it down.
std::atomic<int> changesLeft{-1};

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Orders keys and value names, and through sameNoCase also decides when two are equal. Only ASCII
// letters are folded, so the result does not depend on the locale.
struct NoCaseLess
{
    bool operator()(const std::string &a, const std::string &b) const
    {
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i) {
            // Unsigned bytes give the same order whether plain char is signed or not; bytes above
            // 127 sort after ASCII.
            const unsigned char x = static_cast<unsigned char>(lowerAscii(a[i]));
            const unsigned char y = static_cast<unsigned char>(lowerAscii(b[i]));
            if (x != y)
                return x < y;
        }
        // A prefix sorts before its extensions, so a key precedes everything below it; subKeys()
        // relies on this.
        return a.size() < b.size();
    }
};

bool sameNoCase(const std::string &a, const std::string &b)
{
    return !NoCaseLess()(a, b) && !NoCaseLess()(b, a);
}

using Values = std::map<std::string, std::string, NoCaseLess>;
// Full key path (root name first) to its values; every parent of a key is
// itself an entry.
using Keys = std::map<std::string, Values, NoCaseLess>;

// Builds the map's spelling of a key: "A\\B\" under ClassesRoot becomes "HKEY_CLASSES_ROOT\A\B",
// and an empty key is the root itself.
std::string fullPath(FileRegistry::Root root, const std::string &key)
{
    std::string path = FileRegistry::rootName(root);
    std::size_t start = 0;
    // Empty names (doubled or trailing separators) are dropped.
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string::npos)
            end = key.size();
        if (end > start)
            path += '\\' + key.substr(start, end - start);
        start = end + 1;
    }
    return path;
}

// Escapes quotes, backslashes and line feeds so that an entry stays on one line and unquote()
// restores it exactly.
std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + '"';
}

// Reads a quoted text starting at pos; pos ends after the closing quote.
bool unquote(const std::string &line, std::size_t &pos, std::string &out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"')
            return true;
        if (c == '\\') {
            if (pos >= line.size())
                return false;
            c = line[pos++];
            // After a backslash only n has a special meaning; another character stands for itself,
            // which covers the escaped quote and backslash.
            if (c == 'n')
                c = '\n';
        }
        out += c;
    }
    return false;
}

// Reads what format() writes and gives up at the first malformed line. Keys read up to then remain
// in the map, so the caller has to clear it on false.
bool parse(const std::string &text, Keys &keys)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != header)
        return false;
    Values *current = nullptr;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        if (line.front() == '[') {
            if (line.size() < 3 || line.back() != ']')
                return false;
            // A key listed twice is merged into one entry. The pointer stays valid as more keys
            // arrive, because map nodes do not move.
            current = &keys[line.substr(1, line.size() - 2)];
            continue;
        }
        if (!current)
            return false;
        std::size_t pos = 0;
        std::string name;
        // A bare @ stands for the default value, so name stays empty: in @="x" the equals sign is
        // expected at position 1.
        if (line[0] == '@')
            pos = 1;
        else if (!unquote(line, pos, name))
            return false;
        std::string value;
        if (pos >= line.size() || line[pos] != '=')
            return false;
        ++pos;
        // Text after the closing quote makes the whole file invalid.
        if (!unquote(line, pos, value) || pos != line.size())
            return false;
        (*current)[name] = value;
    }
    return true;
}

std::string format(const Keys &keys)
{
    std::string out = std::string(header) + "\n";
    for (const auto &key : keys) {
        out += "\n[" + key.first + "]\n";
        for (const auto &value : key.second)
            out += (value.first.empty() ? std::string("@") : quoted(value.first)) + "=" + quoted(value.second) + "\n";
    }
    return out;
}

// The registry file held under its lock for one call.
class Session
{
public:
    // Takes the lock before reading, and holds it until destruction so that a writer's read, edit
    // and save form one step. The outcome is left in result_, which callers check before trusting
    // the keys.
    explicit Session(bool exclusive)
        : path_(FileRegistry::location())
    {
        const std::string lockPath = path_ + ".lock";
        if (exclusive) {
            // The folder of a fresh registry is made private to its user.
            const std::size_t slash = path_.rfind('/');
            if (slash != std::string::npos && slash > 0)
                ::mkdir(path_.substr(0, slash).c_str(), 0700);
        }
        // The lock sits on a separate file because saving replaces the registry file itself.
        // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor, and the lock
        // with it.
        lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd_ < 0) {
            result_ = errno == EACCES ? E_ACCESSDENIED : REGDB_E_READREGDB;
            // A missing folder means an empty registry for readers.
            if (errno == ENOENT && !exclusive)
                result_ = S_OK;
            // Only the last folder is created above, so a writer still ends here when a folder
            // further up is missing.
            if (errno == ENOENT && exclusive)
                result_ = REGDB_E_WRITEREGDB;
            return;
        }
        // A signal can interrupt the wait, which is then started again.
        while (::flock(lockFd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
        }
        std::ifstream file(path_, std::ios::binary);
        if (!file) {
            if (errno != ENOENT)
                result_ = REGDB_E_READREGDB;
            return;
        }
        std::ostringstream text;
        text << file.rdbuf();
        // A zero-length file counts as an empty registry; other content has to parse completely.
        if (!text.str().empty() && !parse(text.str(), keys_)) {
            keys_.clear();
            result_ = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        }
    }
    ~Session()
    {
        // Closing the descriptor gives up the lock.
        if (lockFd_ >= 0)
            ::close(lockFd_);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    HRESULT result() const { return result_; }
    Keys &keys() { return keys_; }

    HRESULT save()
    {
        // With a count of 2, two saves pass (2 to 1, 1 to 0) and the third finds 0 and fails. That
        // leaves -1, which switches the counter off. The failure comes before writing, so the file
        // is untouched.
        if (changesLeft.load() >= 0 && changesLeft.fetch_sub(1) == 0)
            return REGDB_E_WRITEREGDB;
        const std::string text = format(keys_);
        FileReplacer replacer;
        return replacer.write(path_, text.data(), text.size()) ? S_OK : REGDB_E_WRITEREGDB;
    }

private:
    std::string path_;
    int lockFd_ = -1;
    HRESULT result_ = S_OK;
    Keys keys_;
};

void addWithParents(Keys &keys, const std::string &path)
{
    std::size_t pos = path.find('\\');
    while (pos != std::string::npos) {
        // Indexing alone creates a missing entry and leaves an existing one with its values.
        keys[path.substr(0, pos)];
        pos = path.find('\\', pos + 1);
    }
    keys[path];
}

bool isBelow(const std::string &path, const std::string &key)
{
    // The separator test keeps "a\b-c" from counting as below "a\b". The key itself is not below
    // itself.
    return path.size() > key.size() && path[key.size()] == '\\' && sameNoCase(path.substr(0, key.size()), key);
}

// The edit runs under the exclusive lock and must not call FileRegistry: a second Session would
// wait for this one forever. An edit returning false means nothing to write and gives S_OK.
HRESULT change(const std::function<bool(Keys &)> &edit)
{
    Session session(true);
    if (FAILED(session.result()))
        return session.result();
    if (!edit(session.keys()))
        return S_OK;
    return session.save();
}

} // namespace

const char *FileRegistry::rootName(Root root)
{
    return root == CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_CLASSES_ROOT";
}

// Evaluated for each Session, so a changed environment takes effect at the next call. Without HOME
// the path is relative to the current directory.
std::string FileRegistry::location()
{
    if (const char *place = std::getenv("KORVEX_COM_REGISTRY"); place && *place)
        return place;
    const char *home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.korvex/com-registry";
}

HRESULT FileRegistry::createKey(Root root, const std::string &key)
{
    const std::string path = fullPath(root, key);
    return change([&](Keys &keys) {
        // An existing key needs no write, and so does not use up a count of failChangeAfter().
        if (keys.count(path))
            return false;
        addWithParents(keys, path);
        return true;
    });
}

HRESULT FileRegistry::setValue(Root root, const std::string &key, const std::string &name, const std::string &value)
{
    const std::string path = fullPath(root, key);
    return change([&](Keys &keys) {
        addWithParents(keys, path);
        // Replaces an earlier value; a name differing only in case hits the same entry, which
        // keeps its first spelling.
        keys[path][name] = value;
        return true;
    });
}

HRESULT FileRegistry::deleteTree(Root root, const std::string &key)
{
    const std::string path = fullPath(root, key);
    return change([&](Keys &keys) {
        auto it = keys.find(path);
        if (it == keys.end())
            return false;
        keys.erase(it);
        // Keys below are not necessarily adjacent in the ordering ("a\\b-c"
        // sorts between "a\\b" and "a\\b\\c"), so every key is looked at.
        for (auto below = keys.begin(); below != keys.end();)
            below = isBelow(below->first, path) ? keys.erase(below) : std::next(below);
        return true;
    });
}

HRESULT FileRegistry::deleteIfEmpty(Root root, const std::string &key)
{
    const std::string path = fullPath(root, key);
    return change([&](Keys &keys) {
        auto it = keys.find(path);
        if (it == keys.end() || !it->second.empty())
            return false;
        // The scan covers all keys for the same ordering reason as in deleteTree().
        for (const auto &other : keys)
            if (isBelow(other.first, path))
                return false;
        keys.erase(it);
        return true;
    });
}

// An unreadable or broken file looks the same as a missing key here.
bool FileRegistry::keyExists(Root root, const std::string &key)
{
    Session session(false);
    return SUCCEEDED(session.result()) && session.keys().count(fullPath(root, key)) > 0;
}

bool FileRegistry::queryValue(Root root, const std::string &key, const std::string &name, std::string &value)
{
    Session session(false);
    if (FAILED(session.result()))
        return false;
    const auto it = session.keys().find(fullPath(root, key));
    if (it == session.keys().end())
        return false;
    const auto found = it->second.find(name);
    if (found == it->second.end())
        return false;
    // The output is assigned only on success; on false it keeps its old content.
    value = found->second;
    return true;
}

std::map<std::string, std::string> FileRegistry::values(Root root, const std::string &key)
{
    // The result compares names with case, unlike the stored map, so callers must look names up in
    // their stored spelling.
    std::map<std::string, std::string> out;
    Session session(false);
    if (FAILED(session.result()))
        return out;
    const auto it = session.keys().find(fullPath(root, key));
    if (it != session.keys().end())
        out.insert(it->second.begin(), it->second.end());
    return out;
}

std::vector<std::string> FileRegistry::subKeys(Root root, const std::string &key)
{
    std::vector<std::string> out;
    Session session(false);
    if (FAILED(session.result()))
        return out;
    const std::string path = fullPath(root, key);
    // Starts just past the key itself and runs to the end, since sub-keys may be interleaved with
    // siblings such as "a\b-c".
    for (auto it = session.keys().upper_bound(path); it != session.keys().end(); ++it) {
        if (!isBelow(it->first, path))
            continue;
        const std::string rest = it->first.substr(path.size() + 1);
        // A remaining separator marks a deeper key. Its direct parent has an entry of its own and
        // is listed through that.
        if (rest.find('\\') == std::string::npos)
            out.push_back(rest);
    }
    return out;
}

void FileRegistry::failChangeAfter(int count)
{
    changesLeft = count;
}
