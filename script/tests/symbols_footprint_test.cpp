// What the symbol table keeps once a compile is over, from the sanitizer's
// allocator: the host keeps the compiler (for the debugger, the watches and
// the editor) while the program runs, so every byte here counts in the
// run's peak.
#include "script/frontend/symboltable.h"
#include "script/frontend/varobj.h"
#include "testsupport/heapwatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// A table and the scalar types a compile names: the descriptors come one
// small block each, as named, where a deque took some 560 bytes before its
// first and a descriptor held room for an array's bounds and a class's
// fields. The same descriptor answers every time.
TEST(SymbolsFootprint, ATableWithTwoScalarTypesTakesLittle)
{
#if defined(__SANITIZE_ADDRESS__)
    long long held = 0;
    std::unique_ptr<SymbolTable> table;
    const TypeDesc *real = nullptr;
    const TypeDesc *integer = nullptr;
    {
        HeapWatch watch;
        table = std::make_unique<SymbolTable>(nullptr);
        real = table->typeByName(QStringLiteral("real"));
        integer = table->typeByName(QStringLiteral("Integer"));
        held = watch.liveBytes();
    }
    std::printf("table with two types: %lld bytes\n", held);
    // 944 with a deque of descriptors made with the table.
    EXPECT_LT(held, 400);
    EXPECT_EQ(real, table->typeByName(QStringLiteral("float64")));
    EXPECT_EQ(integer, table->typeByName(QStringLiteral("int32")));
    EXPECT_EQ(real->name(), QStringLiteral("float64"));
    EXPECT_EQ(integer->size(), 1);
    EXPECT_EQ(table->undefinedType(), table->typeByName(QStringLiteral("nosuchtype")));
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// A symbol keeps its name in lower case, as lookups want it, and gives it
// back as written: for an ASCII name by where its capitals stood, with no
// second string; any other name keeps a copy as written.
TEST(SymbolsFootprint, AMixedCaseNameIsKeptOnce)
{
#if defined(__SANITIZE_ADDRESS__)
    const QString written[] = {QStringLiteral("TotalCount"), QStringLiteral("total"), QStringLiteral("X"),
                               QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"),
                               QString::fromUtf8("Z\u00e4hler"), QString::fromUtf8("\u00c9T\u00c9"), QString()};
    for (const QString &name : written) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<VarObj> v(VarObj::frame(name, TypeRef(), 0, 1, false));
        EXPECT_EQ(v->name(), name.toLower());
        EXPECT_EQ(v->declaredName(), name);
        EXPECT_EQ(v->declaredName().isNull(), name.isNull());
    }
    // As the parser hands names over: a string of the symbol's own, gone
    // once the symbol holds what it keeps.
    long long held = 0;
    std::unique_ptr<VarObj> v;
    {
        HeapWatch watch;
        QString name = QString::fromLatin1("TotalCount");
        v.reset(VarObj::frame(name, TypeRef(), 0, 1, false));
        name = QString();
        held = watch.liveBytes();
    }
    // The variable and one string of ten characters (24 + 22 bytes): 56
    // for the variable with a virtual table and room for a written copy.
    EXPECT_LE(held, 40 + 24 + 22);
    EXPECT_EQ(v->declaredName(), QStringLiteral("TotalCount"));
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

} // namespace
