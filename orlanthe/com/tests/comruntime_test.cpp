/*
 * Exercises the small COM runtime beneath the module: counted UTF-16 strings and their UTF-8
 * conversion, variants, per-thread error information and a registry kept in a text file. The
 * string and variant tests build their strings through one helper and free them by COM's ownership
 * rules. The registry tests share a fixture that gives each test a temporary registry file of its
 * own. Where a write is refused or made to fail, they compare the raw file text before and after
 * to show that nothing was touched.
 */
#include "orlanthe/com/platform/ansitext.h"
#include "orlanthe/com/platform/bstr.h"
#include "orlanthe/com/platform/errorinfo.h"
#include "orlanthe/com/platform/fileregistry.h"
#include "orlanthe/com/platform/variant.h"
#include "orlanthe/com/tests/temporaryregistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The caller owns the result and frees it with SysFreeString, or hands it to a variant and lets
// VariantClear do so.
BSTR text(const char *utf8)
{
    return AnsiText::toBstr(utf8);
}

TEST(ComStrings, CarryTheirLengthAndMayHoldZeros)
{
    const char16_t units[] = {u'a', 0, u'b'};
    // The length comes from the argument and not from a search for a terminator, so the zero in
    // the middle counts: 3 units, 6 bytes.
    BSTR s = SysAllocStringLen(units, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 6u);
    EXPECT_EQ(s[1], 0);
    // One zero unit follows the counted ones, for readers that expect terminated text. It is not
    // part of the length.
    EXPECT_EQ(s[3], 0);
    SysFreeString(s);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    // Twice this many units does not fit a 32-bit byte count, so the allocation must fail and not
    // wrap round to a small block.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST(ComStrings, NarrowTextIsUtf8BothWays)
{
    BSTR s = text("Событие 😀");
    // Seven Cyrillic letters, a space and one emoji, which takes a surrogate pair: 7 + 1 + 2 = 10
    // units.
    EXPECT_EQ(SysStringLen(s), 10u);
    EXPECT_EQ(AnsiText::fromBstr(s), "Событие 😀");
    SysFreeString(s);
    EXPECT_EQ(AnsiText::fromBstr(nullptr), "");
    // Broken sequences turn into U+FFFD and the text after them survives.
    EXPECT_EQ(AnsiText::toUtf16("a\xC3(b"), u"a\uFFFD(b");
    // A four-byte sequence cut off after two bytes gives one replacement, not one per byte.
    EXPECT_EQ(AnsiText::toUtf16("\xF0\x9F"), u"\uFFFD");
    // A high surrogate without its partner has no UTF-8 form, so it becomes EF BF BD, the encoding
    // of U+FFFD.
    const char16_t lone[] = {u'x', 0xD800, u'y'};
    EXPECT_EQ(AnsiText::fromUtf16(lone, 3), "x\xEF\xBF\xBDy");
}

TEST(ComVariants, CopyOwnsItsStringAndClearFreesIt)
{
    VARIANT a, b;
    VariantInit(&a);
    VariantInit(&b);
    a.vt = VT_BSTR;
    a.bstrVal = text("abc");
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    // Different pointers show a deep copy. With a shared string, clearing a would leave b
    // dangling.
    EXPECT_NE(b.bstrVal, a.bstrVal);
    EXPECT_EQ(VariantClear(&a), S_OK);
    EXPECT_EQ(a.vt, VT_EMPTY);
    EXPECT_EQ(AnsiText::fromBstr(b.bstrVal), "abc");
    EXPECT_EQ(VariantClear(&b), S_OK);
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

TEST(ComVariants, ChangeTypeToDouble)
{
    // raw carries the numeric cases and text the VT_BSTR ones. VARIANT_TRUE is -1, so a true value
    // converts to -1.0. VT_EMPTY counts as 0, while VT_NULL is a mismatch. Spaces around a number
    // are accepted, a decimal comma is not.
    struct Case
    {
        VARTYPE vt;
        LONGLONG raw;
        const char *text;
        HRESULT expected;
        double value;
    } cases[] = {
        {VT_I4, 3, nullptr, S_OK, 3.0},
        {VT_I2, -7, nullptr, S_OK, -7.0},
        {VT_UI1, 255, nullptr, S_OK, 255.0},
        {VT_BOOL, VARIANT_TRUE, nullptr, S_OK, -1.0},
        {VT_EMPTY, 0, nullptr, S_OK, 0.0},
        {VT_BSTR, 0, " 12.5 ", S_OK, 12.5},
        {VT_BSTR, 0, "12,5", DISP_E_TYPEMISMATCH, 0},
        {VT_BSTR, 0, "", DISP_E_TYPEMISMATCH, 0},
        {VT_NULL, 0, nullptr, DISP_E_TYPEMISMATCH, 0},
        {VT_DISPATCH, 0, nullptr, DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case &c : cases) {
        VARIANT source, dest;
        VariantInit(&source);
        VariantInit(&dest);
        source.vt = c.vt;
        if (c.vt == VT_BSTR)
            source.bstrVal = text(c.text);
        else if (c.vt == VT_BOOL)
            source.boolVal = VARIANT_BOOL(c.raw);
        else if (c.vt == VT_I2)
            source.iVal = SHORT(c.raw);
        else if (c.vt == VT_UI1)
            source.bVal = BYTE(c.raw);
        else
            source.llVal = c.raw;
        EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_R8), c.expected) << c.vt;
        if (c.expected == S_OK) {
            EXPECT_EQ(dest.vt, VT_R8);
            EXPECT_EQ(dest.dblVal, c.value);
        } else {
            // A failed conversion leaves the destination empty, so a caller never reads a
            // half-converted value.
            EXPECT_EQ(dest.vt, VT_EMPTY);
        }
        VariantClear(&source);
    }
    // By reference, and in place.
    double held = 2.25;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_R8;
    ref.pdblVal = &held;
    VARIANT dest;
    VariantInit(&dest);
    EXPECT_EQ(VariantChangeType(&dest, &ref, 0, VT_R8), S_OK);
    EXPECT_EQ(dest.dblVal, 2.25);
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_BSTR;
    self.bstrVal = text("4");
    // Source and destination are one variant: the string must be parsed and freed before the
    // double takes its place in the union. Afterwards the variant owns nothing.
    EXPECT_EQ(VariantChangeType(&self, &self, 0, VT_R8), S_OK);
    EXPECT_EQ(self.vt, VT_R8);
    EXPECT_EQ(self.dblVal, 4.0);
}

TEST(ComErrorInfo, BelongsToOneThreadAndIsTakenOnce)
{
    ICreateErrorInfo *create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(u"broken");
    IErrorInfo *info = nullptr;
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void **>(&info)), S_OK);
    EXPECT_EQ(SetErrorInfo(0, info), S_OK);
    // The thread's slot holds a reference of its own, so the error object outlives both releases
    // here.
    info->Release();
    create->Release();

    std::thread([] {
        IErrorInfo *other = nullptr;
        EXPECT_EQ(GetErrorInfo(0, &other), S_FALSE);
        EXPECT_EQ(other, nullptr);
    }).join();

    IErrorInfo *got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    BSTR description = nullptr;
    got->GetDescription(&description);
    EXPECT_EQ(AnsiText::fromBstr(description), "broken");
    SysFreeString(description);
    got->Release();
    // The first GetErrorInfo emptied the slot, so a second reader on the same thread finds
    // nothing.
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
}

class FileRegistryTest : public ::testing::Test
{
protected:
    std::string fileText() const
    {
        std::ifstream in(path_);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // registry_ must stay declared before path_, which is initialised from it.
    TemporaryRegistry registry_;
    const std::string path_ = registry_.path();
};

TEST_F(FileRegistryTest, ValuesSurviveInTheFileAndKeysIgnoreCase)
{
    ASSERT_EQ(FileRegistry::setValue(FileRegistry::ClassesRoot, "CLSID\\{A}\\InprocServer32", "ThreadingModel",
                                     "Apartment \"quoted\" \\ back"), S_OK);
    std::string value;
    EXPECT_TRUE(FileRegistry::queryValue(FileRegistry::ClassesRoot, "clsid\\{a}\\inprocserver32", "threadingmodel", value));
    EXPECT_EQ(value, "Apartment \"quoted\" \\ back");
    EXPECT_TRUE(FileRegistry::keyExists(FileRegistry::ClassesRoot, "CLSID"));
    EXPECT_FALSE(FileRegistry::keyExists(FileRegistry::CurrentUser, "CLSID"));
    // Lookups ignore case, but the listing returns the key as it was first written.
    EXPECT_EQ(FileRegistry::subKeys(FileRegistry::ClassesRoot, "CLSID"), std::vector<std::string>{"{A}"});
}

TEST_F(FileRegistryTest, DeleteTreeTakesEveryKeyBelowAndNothingBeside)
{
    FileRegistry::setValue(FileRegistry::ClassesRoot, "K\\A", "", "1");
    // "K\A-1" shares its first characters with "K\A" but is a sibling. Deletion has to match whole
    // path components, not a bare string prefix.
    FileRegistry::setValue(FileRegistry::ClassesRoot, "K\\A-1", "", "2");
    FileRegistry::setValue(FileRegistry::ClassesRoot, "K\\A\\Sub\\Deeper", "", "3");
    FileRegistry::setValue(FileRegistry::ClassesRoot, "K\\A\\Z", "", "4");
    ASSERT_EQ(FileRegistry::deleteTree(FileRegistry::ClassesRoot, "k\\a"), S_OK);
    EXPECT_FALSE(FileRegistry::keyExists(FileRegistry::ClassesRoot, "K\\A"));
    EXPECT_FALSE(FileRegistry::keyExists(FileRegistry::ClassesRoot, "K\\A\\Sub\\Deeper"));
    EXPECT_FALSE(FileRegistry::keyExists(FileRegistry::ClassesRoot, "K\\A\\Z"));
    EXPECT_TRUE(FileRegistry::keyExists(FileRegistry::ClassesRoot, "K\\A-1"));
    // Deleting a tree that is not there counts as success, so an unregistration can be repeated.
    EXPECT_EQ(FileRegistry::deleteTree(FileRegistry::ClassesRoot, "K\\missing"), S_OK);
}

TEST_F(FileRegistryTest, ABrokenFileIsReportedAndLeftAlone)
{
    {
        std::ofstream out(path_);
        out << "Korvex COM registry 1\n[HKEY_CLASSES_ROOT\\X]\n@=\"unterminated\n";
    }
    const std::string before = fileText();
    // The write is refused because saving over a file that cannot be parsed would destroy what it
    // still holds.
    EXPECT_EQ(FileRegistry::setValue(FileRegistry::ClassesRoot, "Y", "", "v"), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    std::string value;
    EXPECT_FALSE(FileRegistry::queryValue(FileRegistry::ClassesRoot, "X", "", value));
    EXPECT_EQ(fileText(), before);
}

TEST_F(FileRegistryTest, AFailedChangeLeavesTheFileAsItWas)
{
    // Lets one change through and fails the next. The fault fires once, so "Later" succeeds
    // without a reset.
    FileRegistry::failChangeAfter(1);
    EXPECT_EQ(FileRegistry::setValue(FileRegistry::ClassesRoot, "First", "", "yes"), S_OK);
    const std::string before = fileText();
    EXPECT_EQ(FileRegistry::setValue(FileRegistry::ClassesRoot, "Lost", "", "no"), REGDB_E_WRITEREGDB);
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(FileRegistry::setValue(FileRegistry::ClassesRoot, "Later", "", "yes"), S_OK);
}

TEST_F(FileRegistryTest, ConcurrentWritersLoseNothing)
{
    std::vector<std::thread> writers;
    // Four threads write ten distinct keys each. If one writer saved a copy read before another's
    // change, that key would vanish and the count would fall below 40.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 10; ++i)
                FileRegistry::setValue(FileRegistry::ClassesRoot, "W\\" + std::to_string(t) + "-" + std::to_string(i), "", "x");
        });
    for (auto &w : writers)
        w.join();
    EXPECT_EQ(FileRegistry::subKeys(FileRegistry::ClassesRoot, "W").size(), 40u);
}

} // namespace
