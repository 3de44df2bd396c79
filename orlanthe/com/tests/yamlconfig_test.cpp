/*
 * Tests the YAML configuration objects, mostly through their COM interfaces: a fixture makes a
 * configuration object for each test, reads a file into it and walks the nodes by key, list cursor
 * or map cursor. Small owners free the strings and node references, so a failed assertion can
 * leave a test early without leaking them. Cursors need a reset before the first step, and report
 * their end as S_OK with a null node rather than an error code. The last test skips the interfaces
 * and parses a raw memory view.
 */
#include "orlanthe/com/config/configtree.h"
#include "orlanthe/com/config/conftreenode.h"
#include "orlanthe/com/config/korvexconfigure.h"
#include "orlanthe/com/platform/ansitext.h"
#include "orlanthe/com/platform/bstr.h"
#include "orlanthe/com/platform/errorinfo.h"
#include "orlanthe/com/server/comobjectroot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/mman.h>
#include <unistd.h>

namespace {

const std::string dataFolder = std::string(KORVEX_SOURCE_ROOT_DIR) + "/orlanthe/com/tests/data/";

// A BSTR that frees itself.
struct Text
{
    explicit Text(const std::string &utf8) : value(AnsiText::toBstr(utf8)) {}
    ~Text() { SysFreeString(value); }
    BSTR value;
};

// A released node object reference.
struct Node
{
    IConfTreeNode *p = nullptr;
    ~Node()
    {
        if (p)
            p->Release();
    }
    // Lets go of the held reference before handing out the slot, so one Node can serve a whole
    // loop. The slot is nulled as well: a call that stores nothing then reads as "no node".
    IConfTreeNode **out()
    {
        if (p)
            p->Release();
        p = nullptr;
        return &p;
    }
    // An absent key still answers S_OK and shows only as a null p in the result, so callers check
    // p before using it directly. Looking up in an empty Node records a test failure and gives
    // back another empty one, which lets a chain of lookups run on without a crash.
    Node child(const std::string &key) const
    {
        Node n;
        if (!p) {
            ADD_FAILURE() << "no node to look up " << key << " in";
            return n;
        }
        Text k(key);
        EXPECT_EQ(p->GetMapItemByIdent(k.value, n.out()), S_OK);
        return n;
    }
    // The marker text tells a missing node apart from a node whose text is empty.
    std::string text() const
    {
        if (!p)
            return "<no node>";
        BSTR s = nullptr;
        p->GetString(&s);
        std::string t = AnsiText::fromBstr(s);
        SysFreeString(s);
        return t;
    }
    LONG integer() const
    {
        // Stays -99 when there is no node, a value that no test here expects.
        LONG v = -99;
        if (p)
            p->GetInt(&v);
        return v;
    }
    // Moves the reference and empties the source, so Release runs once for it. Declaring this also
    // rules out copies, which would release the same reference twice.
    Node(Node &&other) noexcept : p(other.p) { other.p = nullptr; }
    Node() = default;
};

class YamlConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
        // the pointer.
        ASSERT_EQ(ComObjectRoot::createInstance<CKorvexConfigure>(nullptr, IID_IKorvexConfigure,
                                                                  reinterpret_cast<void **>(&config_)), S_OK);
    }
    void TearDown() override
    {
        if (config_)
            config_->Release();
    }
    HRESULT read(const std::string &path)
    {
        Text p(path);
        return config_->ReadYaml(p.value);
    }
    Node root()
    {
        Node n;
        EXPECT_EQ(config_->GetRootNode(n.out()), S_OK);
        return n;
    }

    IKorvexConfigure *config_ = nullptr;
};

TEST_F(YamlConfigTest, TypedReadsFollowScanf)
{
    ASSERT_EQ(read(dataFolder + "config.yaml"), S_OK);
    Node top = root();
    // Each row gives one scalar read through every getter. The text "  42abc" gives 42: leading
    // blanks are skipped and the scan stops at the first letter, while "abc" has no digits and
    // gives 0. Reading -1 unsigned wraps to 4294967295 in 32 bits and 18446744073709551615 in 64.
    struct Case
    {
        const char *key;
        LONG asInt;
        ULONG asUint32;
        ULONGLONG asUint64;
        double asDouble;
        const char *asText;
        VARIANT_BOOL asBool;
    } cases[] = {
        {"port", 50051, 50051, 50051, 50051.0, "50051", 1},
        {"flag", 1, 1, 1, 1.0, "1", 1},
        {"off", 0, 0, 0, 0.0, "0", 0},
        {"nothing", 0, 0, 0, 0.0, "", 0},
        {"neg", -1, 4294967295u, 18446744073709551615ull, -1.0, "-1", 1},
        {"big", -1, 4294967295u, 18446744073709551615ull, 18446744073709551615.0, "18446744073709551615", 1},
        {"padded", 42, 42, 42, 42.0, "  42abc", 1},
        {"word", 0, 0, 0, 0.0, "abc", 0},
        {"empty", 0, 0, 0, 0.0, "", 0},
        {"missing-in-map-lookup", 0, 0, 0, 0.0, "", 0},
    };
    for (const Case &c : cases) {
        Node n = top.child(c.key);
        if (std::string(c.key) == "missing-in-map-lookup") {
            EXPECT_EQ(n.p, nullptr);
            continue;
        }
        ASSERT_NE(n.p, nullptr) << c.key;
        // Starting values that no row expects, so a getter that answers S_OK without storing
        // anything is noticed.
        LONG i = -7;
        ULONG u32 = 7;
        ULONGLONG u64 = 7;
        double d = 7;
        VARIANT_BOOL b = 7;
        EXPECT_EQ(n.p->GetInt(&i), S_OK);
        EXPECT_EQ(n.p->GetUint32(&u32), S_OK);
        EXPECT_EQ(n.p->GetUint64(&u64), S_OK);
        EXPECT_EQ(n.p->GetDouble(&d), S_OK);
        EXPECT_EQ(n.p->GetBool(&b), S_OK);
        // 18446744073709551615 does not fit a LONG, so for this row the integer and the boolean
        // are read but their values are not compared.
        if (std::string(c.key) != "big") {
            EXPECT_EQ(i, c.asInt) << c.key;
        }
        EXPECT_EQ(u32, c.asUint32) << c.key;
        EXPECT_EQ(u64, c.asUint64) << c.key;
        EXPECT_EQ(d, c.asDouble) << c.key;
        EXPECT_EQ(n.text(), c.asText) << c.key;
        if (std::string(c.key) != "big") {
            EXPECT_EQ(b, c.asBool) << c.key;
        }
    }
    // A comma reads as a decimal point for doubles only.
    Node servers = top.child("servers");
    ASSERT_EQ(servers.p->ResetListItem(), S_OK);
    Node first;
    ASSERT_EQ(servers.p->GetNextListItem(first.out()), S_OK);
    Node weight = first.child("weight");
    double d = 0;
    weight.p->GetDouble(&d);
    EXPECT_EQ(d, 1.5);
    // The integer scan stops at the separator, so the text that gave 1.5 as a double gives 1 here.
    EXPECT_EQ(weight.integer(), 1);
    EXPECT_EQ(first.child("host").text(), "alpha");
    // A null out pointer for the text is left alone.
    EXPECT_EQ(weight.p->GetString(nullptr), S_OK);
}

TEST_F(YamlConfigTest, CursorsStartAtTheEndAndWalkMapsInKeyByteOrder)
{
    ASSERT_EQ(read(dataFolder + "order.yaml"), S_OK);
    Node top = root();
    Node none;
    // A marker that is only compared, never followed or freed. It shows that a step at the end
    // leaves the caller's key untouched, which a null start could not tell from a key that was
    // cleared.
    BSTR key = reinterpret_cast<BSTR>(0x1);
    ASSERT_EQ(top.p->GetNextMapItem(&key, none.out()), S_OK);
    EXPECT_EQ(none.p, nullptr);
    EXPECT_EQ(key, reinterpret_cast<BSTR>(0x1));
    ASSERT_EQ(top.p->ResetMapItem(), S_OK);
    std::vector<std::string> keys;
    std::vector<LONG> values;
    for (;;) {
        Node value;
        // Cleared on each pass because the final step does not write it. The loop leaves before
        // SysFreeString, so only keys that were handed out are freed.
        key = nullptr;
        ASSERT_EQ(top.p->GetNextMapItem(&key, value.out()), S_OK);
        if (!value.p)
            break;
        keys.push_back(AnsiText::fromBstr(key));
        values.push_back(value.integer());
        SysFreeString(key);
    }
    // Byte order puts "C" (0x43) before "a" (0x61) and "b" (0x62). The values 3, 2, 1 check that
    // each one came with its own key.
    EXPECT_EQ(keys, (std::vector<std::string>{"C", "a", "b"}));
    EXPECT_EQ(values, (std::vector<LONG>{3, 2, 1}));
    // Without room for the key, the walk still goes on.
    ASSERT_EQ(top.p->ResetMapItem(), S_OK);
    Node value;
    ASSERT_EQ(top.p->GetNextMapItem(nullptr, value.out()), S_OK);
    EXPECT_EQ(value.integer(), 3);
}

TEST_F(YamlConfigTest, ListsSectionsAndLookups)
{
    ASSERT_EQ(read(dataFolder + "config.yaml"), S_OK);
    Node top = root();
    VARIANT_BOOL has = 7;
    EXPECT_EQ(top.p->CheckHasMapElements(&has), S_OK);
    // The interface answers with 1, not with the usual VARIANT_TRUE of -1, so comparing with
    // VARIANT_TRUE would fail.
    EXPECT_EQ(has, 1);
    EXPECT_EQ(top.p->CheckHasListElements(&has), S_OK);
    EXPECT_EQ(has, 0);

    Node servers = top.child("servers");
    EXPECT_EQ(servers.p->CheckHasListElements(&has), S_OK);
    EXPECT_EQ(has, 1);
    Node item;
    ASSERT_EQ(servers.p->GetNextListItem(item.out()), S_OK);
    EXPECT_EQ(item.p, nullptr) << "a fresh node's list cursor is at the end";
    ASSERT_EQ(servers.p->ResetListItem(), S_OK);
    std::vector<std::string> hosts;
    for (;;) {
        ASSERT_EQ(servers.p->GetNextListItem(item.out()), S_OK);
        if (!item.p)
            break;
        hosts.push_back(item.child("host").text());
    }
    EXPECT_EQ(hosts, (std::vector<std::string>{"alpha", "beta"}));

    // A scalar node has no entries to look up.
    Node port = top.child("port");
    Node none = port.child("anything");
    EXPECT_EQ(none.p, nullptr);
    // Lists and maps read as the empty text.
    EXPECT_EQ(servers.text(), "");

    struct Count
    {
        const char *key;
        LONG count;
    } counts[] = {{"servers", 2}, {"port", 0}, {"absent", 0}, {"", 0}};
    // Only the list has sections; a scalar, an absent key and an empty key all count 0. Starting
    // from -1 proves that the 0 was written.
    for (const Count &c : counts) {
        LONG n = -1;
        Text key(c.key);
        EXPECT_EQ(config_->GetCountSections(&n, key.value), S_OK);
        EXPECT_EQ(n, c.count) << c.key;
    }
    LONG n = -1;
    EXPECT_EQ(config_->GetCountSections(&n, nullptr), S_OK);
    EXPECT_EQ(n, 0);
    // Counting a key the file lacks leaves no empty entry behind.
    Node fresh = root();
    ASSERT_EQ(fresh.p->ResetMapItem(), S_OK);
    int entries = 0;
    for (;;) {
        Node value;
        ASSERT_EQ(fresh.p->GetNextMapItem(nullptr, value.out()), S_OK);
        if (!value.p)
            break;
        ++entries;
    }
    // Nine keys present in the table of typed reads plus "servers" make ten. Had counting "absent"
    // or the empty key inserted an entry, the walk would find more.
    EXPECT_EQ(entries, 10);
    Text key("servers");
    // Index 5 lies past the two servers and is accepted all the same.
    EXPECT_EQ(config_->SetCurrentSectionIndex(5, key.value), S_OK);
}

TEST_F(YamlConfigTest, BeforeAnyReadTheRootIsEmpty)
{
    Node top = root();
    VARIANT_BOOL has = 7;
    top.p->CheckHasListElements(&has);
    EXPECT_EQ(has, 0);
    top.p->CheckHasMapElements(&has);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(top.text(), "");
    // The coclass made on its own is a node of an empty tree.
    Node standalone;
    ASSERT_EQ(ComObjectRoot::createInstance<CConfTreeNode>(nullptr, IID_IConfTreeNode,
                                                           reinterpret_cast<void **>(standalone.out())), S_OK);
    EXPECT_EQ(standalone.text(), "");
    EXPECT_EQ(standalone.integer(), 0);
}

// GetErrorInfo hands over the thread's error object and clears it, so a description can be fetched
// once per failure and must be fetched before another call replaces it.
std::string errorDescription()
{
    IErrorInfo *info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK)
        return "<none>";
    BSTR text = nullptr;
    info->GetDescription(&text);
    GUID guid;
    info->GetGUID(&guid);
    EXPECT_EQ(guid, IID_NULL);
    info->Release();
    std::string out = AnsiText::fromBstr(text);
    SysFreeString(text);
    return out;
}

TEST_F(YamlConfigTest, FilesThatCannotBeMappedAreReportedAsNotFound)
{
    char pattern[] = "/tmp/korvex-yaml-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string emptyFile = folder + "/empty.yaml";
    std::ofstream(emptyFile).close();
    const std::string unreadable = folder + "/secret.yaml";
    std::ofstream(unreadable) << "a: 1\n";
    chmod(unreadable.c_str(), 0);
    // File permissions do not stop the superuser from reading, so the mode 0 case would succeed
    // there and is left out.
    const bool root = geteuid() == 0;

    // An empty file exists and opens, but mmap refuses a length of zero, so it ends in the same
    // error as a missing path or a folder.
    for (const std::string &path : {folder + "/missing.yaml", emptyFile, folder, unreadable}) {
        if (path == unreadable && root)
            continue;
        EXPECT_EQ(read(path), HRESULT(0x80070002)) << path;
        const std::string description = errorDescription();
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the text after the bracket open.
        EXPECT_EQ(description.rfind("Cannot open configuration file: " + path + " (", 0), 0u) << description;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(YamlConfigTest, AFailedReadKeepsTheEarlierTree)
{
    ASSERT_EQ(read(dataFolder + "config.yaml"), S_OK);
    EXPECT_EQ(read(dataFolder + "no-such-file.yaml"), HRESULT(0x80070002));
    // Takes the pending error off the thread, so a later test does not find it.
    errorDescription();
    EXPECT_EQ(root().child("port").integer(), 50051);
}

TEST_F(YamlConfigTest, ASecondReadReplacesTheTreeAndEarlierNodesStayValid)
{
    ASSERT_EQ(read(dataFolder + "config.yaml"), S_OK);
    // The temporary root is released at the end of this statement, so the child has to keep its
    // part of the tree alive by itself.
    Node earlier = root().child("servers");
    Node earlierPort = root().child("port");
    ASSERT_EQ(read(dataFolder + "other.yaml"), S_OK);
    // The new tree holds only the second file.
    LONG n = -1;
    Text key("servers");
    config_->GetCountSections(&n, key.value);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(root().child("port").integer(), 1234);
    // Nodes of the first read still read the first file, also once the
    // object that read it is gone.
    config_->Release();
    // Keeps TearDown from releasing the object a second time.
    config_ = nullptr;
    EXPECT_EQ(earlierPort.text(), "50051");
    ASSERT_EQ(earlier.p->ResetListItem(), S_OK);
    Node item;
    ASSERT_EQ(earlier.p->GetNextListItem(item.out()), S_OK);
    ASSERT_NE(item.p, nullptr);
    EXPECT_EQ(item.child("host").text(), "alpha");
}

TEST_F(YamlConfigTest, AFileOfWholePagesIsReadToItsLastByteAndNoFurther)
{
    const long page = sysconf(_SC_PAGESIZE);
    char pattern[] = "/tmp/korvex-yaml-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/page.yaml";
    // The prefix "k: " takes three bytes, so the value fills the rest: 4093 characters for a page
    // of 4096. A mapping of exactly whole pages has no zero bytes after the text that could end a
    // scan.
    const std::string text = "k: " + std::string(std::size_t(page) - 3, 'v');
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // its size is checked.
    std::ofstream(path) << text;
    ASSERT_EQ(std::filesystem::file_size(path), std::uintmax_t(page));
    ASSERT_EQ(read(path), S_OK);
    EXPECT_EQ(root().child("k").text().size(), std::size_t(page) - 3);
    std::filesystem::remove_all(pattern);
}

TEST(ConfigTree, ParsingAViewNeverReadsPastItsLength)
{
    // The text fills a page up to its last byte and the next page cannot
    // be read: one byte too far is a fault.
    const long page = sysconf(_SC_PAGESIZE);
    void *area = mmap(nullptr, std::size_t(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char *>(area) + page, std::size_t(page), PROT_NONE), 0);
    char *bytes = static_cast<char *>(area);
    // The last key is left open and the fill becomes its value. These 28 bytes leave 4068 for it
    // in a page of 4096, and the size check below would notice even one lost byte.
    const std::string text = "list:\n  - one\n  - two\nlast: " ;
    std::memcpy(bytes, text.data(), text.size());
    std::memset(bytes + text.size(), 'x', std::size_t(page) - text.size());
    YamlNode top;
    ConfigTree::parseView(bytes, std::size_t(page), top);
    EXPECT_EQ(top.child("last").text().size(), std::size_t(page) - text.size());
    EXPECT_EQ(top.child("list").items().size(), 2u);
    munmap(area, std::size_t(page) * 2);
}

} // namespace
