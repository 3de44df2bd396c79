// Fuzzes Orlanthe's YAML configuration objects with any file: the bytes
// are read into a tree directly from a buffer of their exact size (a read
// past the end is a fault) and through KorvexConfigure from a file, whose
// node objects are walked with every cursor and typed read. A map item
// found by its key is the item the map cursor gave.

#include "orlanthe/com/config/configtree.h"
#include "orlanthe/com/config/conftreenode.h"
#include "orlanthe/com/config/korvexconfigure.h"
#include "orlanthe/com/platform/ansitext.h"
#include "orlanthe/com/platform/bstr.h"
#include "orlanthe/com/server/comobjectroot.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "configuration objects broken: %s\n", what);
        std::abort();
    }
}

std::string textOf(IConfTreeNode *node)
{
    BSTR s = nullptr;
    check(node->GetString(&s) == S_OK, "GetString");
    std::string t = AnsiText::fromBstr(s);
    SysFreeString(s);
    return t;
}

// Every typed read of the node, then its list items and map entries; the
// walk stops after a bounded number of nodes.
void walk(IConfTreeNode *node, int &budget)
{
    if (--budget < 0)
        return;
    LONG i = 0;
    ULONG u32 = 0;
    ULONGLONG u64 = 0;
    double d = 0;
    VARIANT_BOOL b = 0, hasList = 0, hasMap = 0;
    check(node->GetInt(&i) == S_OK && node->GetUint32(&u32) == S_OK && node->GetUint64(&u64) == S_OK &&
              node->GetDouble(&d) == S_OK && node->GetBool(&b) == S_OK,
          "typed read");
    const std::string text = textOf(node);
    check(node->CheckHasListElements(&hasList) == S_OK && node->CheckHasMapElements(&hasMap) == S_OK, "checks");

    // Cursors start at the end.
    IConfTreeNode *child = nullptr;
    check(node->GetNextListItem(&child) == S_OK && !child, "list cursor not at the end");
    node->ResetListItem();
    int items = 0;
    while (node->GetNextListItem(&child) == S_OK && child) {
        ++items;
        walk(child, budget);
        child->Release();
    }
    check((items > 0) == (hasList != 0), "list items and their check differ");

    node->ResetMapItem();
    int entries = 0;
    BSTR key = nullptr;
    while (node->GetNextMapItem(&key, &child) == S_OK && child) {
        ++entries;
        // A key of ill-formed UTF-8 comes out with U+FFFD in place of its
        // bad bytes and cannot name the entry again.
        const std::string keyText = AnsiText::fromBstr(key);
        if (keyText.find("\xef\xbf\xbd") == std::string::npos) {
            IConfTreeNode *same = nullptr;
            if (node->GetMapItemByIdent(key, &same) != S_OK || !same) {
                std::fprintf(stderr, "key [%s]\n", keyText.c_str());
                check(false, "key not found again");
            }
            check(textOf(same) == textOf(child), "key finds another item");
            same->Release();
        }
        SysFreeString(key);
        key = nullptr;
        walk(child, budget);
        child->Release();
    }
    check((entries > 0) == (hasMap != 0), "map entries and their check differ");
}

std::string fileName()
{
    const char *tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/orlanthe_config_fuzz." + std::to_string(getpid()) + ".yaml";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    {
        std::unique_ptr<char[]> exact(new char[size ? size : 1]);
        std::memcpy(exact.get(), data, size);
        YamlNode top;
        ConfigTree::parseView(exact.get(), size, top);
    }

    static const std::string path = fileName();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    IKorvexConfigure *config = nullptr;
    check(ComObjectRoot::createInstance<CKorvexConfigure>(nullptr, IID_IKorvexConfigure,
                                                           reinterpret_cast<void **>(&config)) == S_OK,
          "KorvexConfigure not made");
    BSTR p = AnsiText::toBstr(path);
    if (config->ReadYaml(p) == S_OK) {
        IConfTreeNode *root = nullptr;
        check(config->GetRootNode(&root) == S_OK && root, "no root node");
        int budget = 2000;
        walk(root, budget);
        // Section counts of every top-level key.
        root->ResetMapItem();
        BSTR key = nullptr;
        IConfTreeNode *child = nullptr;
        while (root->GetNextMapItem(&key, &child) == S_OK && child) {
            LONG count = -1;
            check(config->GetCountSections(&count, key) == S_OK && count >= 0, "section count");
            SysFreeString(key);
            key = nullptr;
            child->Release();
        }
        // The node objects outlive the object that read them.
        config->Release();
        config = nullptr;
        walk(root, budget = 50);
        root->Release();
    }
    SysFreeString(p);
    if (config)
        config->Release();
    return 0;
}
