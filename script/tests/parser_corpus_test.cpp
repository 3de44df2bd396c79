// A small corpus of whole sources in both forms, each checked against the
// saved form of its tree (with positions, empty entries dropped) and the
// messages it gives. Run with KORVEX_UPDATE_GOLDEN=1 to rewrite the
// expected files after a deliberate change, then read the difference.
#include "config/document/datatree.h"
#include "script/tests/parserfixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <stdexcept>

using namespace AST;
using fixture::as;

namespace {

QString corpusPath(const QString &name)
{
    // Without KORVEX_SOURCE_ROOT in the environment qgetenv gives an empty array, so the path
    // starts at /script/tests and the files are looked for from the file system root.
    return QString::fromLocal8Bit(qgetenv("KORVEX_SOURCE_ROOT")) + QStringLiteral("/script/tests/parser_corpus/") +
           name;
}

QString readText(const QString &name)
{
    QFile file(corpusPath(name));
    // A file that cannot be opened and an empty file give the same empty text. The corpus test
    // stops on it, and in the unit test it shows up as the parse message 1:1: invalid Pascal.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Compares actual with the stored file, or rewrites the file on request.
void expectGolden(const QString &name, const QString &actual)
{
    // Being set is enough: an empty value or 0 also rewrites the files. This branch returns
    // without comparing, so such a run does not tell whether the output changed.
    if (qEnvironmentVariableIsSet("KORVEX_UPDATE_GOLDEN")) {
        QFile file(corpusPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual.toUtf8());
        return;
    }
    QFile file(corpusPath(name));
    // In a void function ASSERT_TRUE leaves just this function. The test goes on, so a missing
    // .yaml file does not keep the .messages file from being checked.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(actual, QString::fromUtf8(file.readAll())) << name.toStdString();
}

// The tree is taken by value so that serialize works on a copy; the caller holds a const
// reference.
QString savedText(pascalSource source)
{
    DataTree tree;
    source.serialize(tree, SerialSave | SerialPositions);
    tree.removeEmpty();
    QByteArray bytes;
    QString error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return a QString.
    EXPECT_TRUE(tree.saveToBuffer(bytes, QStringLiteral("yaml"), QDataStream::BigEndian, &error))
        << error.toStdString();
    return QString::fromUtf8(bytes);
}

QString messageText(const fixture::ParseRun &run)
{
    const QStringList texts = run.texts();
    // Messages a and b become a, newline, b, newline. A clean parse gives empty text without a
    // newline, so its expected file is empty too.
    return texts.isEmpty() ? QString() : texts.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

class ParserCorpus : public ::testing::TestWithParam<const char *>
{
};

TEST_P(ParserCorpus, SavedFormAndMessages)
{
    const QString name = QString::fromLatin1(GetParam());
    const QString text = readText(name);
    ASSERT_FALSE(text.isEmpty()) << GetParam();
    fixture::ParseRun run;
    const pascalSource &tree = run.parse(text, name.endsWith(QStringLiteral(".st")));
    // program.pas is checked against program.yaml and program.messages. Sources that differ in
    // their extension alone would share these files, so base names in the list must differ.
    const QString base = name.left(name.lastIndexOf(QLatin1Char('.')));
    expectGolden(base + QStringLiteral(".yaml"), savedText(tree));
    expectGolden(base + QStringLiteral(".messages"), messageText(run));
}

INSTANTIATE_TEST_SUITE_P(Sources, ParserCorpus,
                         ::testing::Values("program.pas", "classes.pas", "machine.st", "broken.pas"));

// A unit has no saved form: its tree is checked here directly.
TEST(ParserCorpusUnit, UnitTree)
{
    fixture::ParseRun run;
    const pascalSource &tree = run.parse(readText(QStringLiteral("unit.pas")));
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    const unit &u = as<unit>(tree._pascal);
    EXPECT_EQ(u._ident._ident, QStringLiteral("Counters"));
    EXPECT_EQ(u._flags, UnitInterface | UnitImplementation | UnitBegin | UnitInitialization | UnitFinalization);
    ASSERT_EQ(u._interface._parts.size(), 3);
    EXPECT_EQ(as<uses_part>(u._interface._parts[0]._decl_part)._idents[0]._ident, QStringLiteral("Strings"));
    const class_type &counter =
        as<class_type>(as<type_def_part>(u._interface._parts[1]._decl_part)._type_defs[0]._type._type);
    EXPECT_EQ(counter._sections[0]._proc_fwd_decls.size(), 1);
    const proc_def &reset = as<proc_def>(u._interface._parts[2]._decl_part);
    EXPECT_TRUE(reset._isForward);
    EXPECT_EQ(reset._proc_decl._formal_params[0]._flags, ParamByRef);
    ASSERT_EQ(u._implementation._parts.size(), 2);
    const proc_def &step = as<proc_def>(u._implementation._parts[1]._decl_part);
    EXPECT_EQ(step._proc_decl._class._ident, QStringLiteral("Counter"));
    const withst &with = as<withst>(step._block._compoundst._sequence._statements[0]._statement);
    EXPECT_EQ(as<ident>(with._primary._expr)._ident, QStringLiteral("self"));
    // Alternative 2 of the statement variant is an assignment.
    EXPECT_EQ(with._statement._statement.which(), 2);
    ASSERT_EQ(u._begin._statements.size(), 1);
    const tryst &t = as<tryst>(u._begin._statements[0]._statement);
    EXPECT_EQ(t._flags, TryHasExcept | TryHasFinally);
    const onst &on = as<onst>(t._except._statements[0]._statement);
    EXPECT_EQ(as<raisest>(on._statement._statement)._expr._expr.which(), 1);
    EXPECT_EQ(as<internalexpr>(as<procst>(u._initialization._statements[0]._statement)._primary._expr)._type,
              OpInc);
    DataTree document;
    pascalSource copy = tree;
    // The exception is the expected way out: ADD_FAILURE is reached when serialize returns
    // normally. An exception of another type is not caught here and fails the test through
    // GoogleTest.
    try {
        copy.serialize(document, SerialSave);
        ADD_FAILURE() << "a unit saved";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "unit not defined");
    }
}

} // namespace
