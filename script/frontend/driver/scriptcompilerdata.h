#pragma once

#include "config/document/datatree.h"
#include "core/compiler/compilermessages.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class CodeGenerator;
class ScriptMachine;

namespace PascalLike {
class Parser;
class Scanner;
} // namespace PascalLike

// What a ScriptCompiler owns. Internal to the compile driver.
struct ScriptCompilerData
{
    // Declared before the stages that keep pointers to it, so it outlives
    // them.
    CompilerMessages messages;

    // Made for a compile or a tokenizing and given back after a compile
    // (frontEnd, releaseFrontEnd): a run has no use for them.
    std::unique_ptr<PascalLike::Scanner> scanner;
    std::unique_ptr<PascalLike::Parser> parser;
    std::unique_ptr<ScriptMachine> machine;
    std::unique_ptr<CodeGenerator> generator;

    // The scanner and the parser, made if missing.
    PascalLike::Parser &frontEnd();
    void releaseFrontEnd();

    // The texts of the last run.
    QByteArray trace;
    QByteArray output;
    QByteArray error;

    // A host function as declared: where its signature text is held and
    // where its name stands in it (unknownName where the offsets do not
    // fit); its class (from the text, else the default class) is kept in
    // classRuns. Twelve bytes a function, where two strings made it 24: a
    // compiler holds a host's whole library while its script runs.
    struct FunctionText
    {
        // Where the text starts in asciiTexts; a text held there runs to
        // the next function's start.
        std::uint32_t start;
        std::uint16_t nameStart;
        std::uint16_t nameLength;
        // 1 + its position in heldTexts, or 0 for a text in asciiTexts.
        std::uint32_t held : 31;
        // Outside any class, so declared when a script first names it:
        // most scripts call few of the host's functions. Set by an import.
        std::uint32_t onDemand : 1;
    };
    static constexpr std::uint16_t unknownName = 0xffff;
    std::vector<FunctionText> functionTexts;
    // The texts not in asciiTexts: the lists the host keeps, shared with
    // it (the first one whole, at no cost), and the texts past ASCII of
    // lists handed over.
    QStringList heldTexts;
    // From the function at `first` on, up to the next run's, the class is
    // className: a host adds a class's methods together, and most
    // functions have none (no run at all).
    struct ClassRun
    {
        std::uint32_t first;
        QString className;
    };
    std::vector<ClassRun> classRuns;
    // The ASCII texts of lists that were handed over (a temporary): one
    // block of a byte a character, where the host's own would die with
    // the list and keeping them would hold a block of two bytes a
    // character for each.
    QByteArray asciiTexts;
    // Signature text i, wherever it is held.
    QString functionText(std::size_t i) const;
    // The class of function i, empty for none.
    QString functionClass(std::size_t i) const;
    // Text i where it is held as a string, else null.
    QString heldText(std::size_t i) const;
    // Adds a function of the given class.
    void addFunction(const FunctionText& function, const QString& className);

    // The host's declaration trees, made when the host first gives one: a
    // compiler given none holds none.
    struct HostTrees
    {
        DataTree variables; // name -> type name
        DataTree classes;   // name -> {"fields", "parent", "comment"}
        DataTree libraries; // list of {"text"}
    };
    std::unique_ptr<HostTrees> hostTrees;
    // The trees as they stand, empty ones where none was given.
    const DataTree &variables() const;
    const DataTree &classes() const;
    const DataTree &libraries() const;
    // The trees to change, made if missing.
    HostTrees &host();
    // Built from functionTexts when first read (see fillFunctionTrees):
    // a compiler that only compiles never holds them.
    struct FunctionTrees
    {
        DataTree functions;  // list of {"className", "name", "typeName", "args"}
        DataTree signatures; // name -> signature text
    };
    std::unique_ptr<FunctionTrees> functionTrees;
    std::size_t textsInTrees = 0;

    // Read by the preprocessor; nothing adds to it.
    QSet<QString> defines;

    // Set by the last link when the entry function was found.
    bool runnable = false;

    // See ScriptCompiler::compileGeneration.
    quint64 generation = 0;

    int options = 0;
    int instructionLimit = -1;
    int mode = 0;
};

// Brings `functions` and `signatures` up to date with functionTexts.
void fillFunctionTrees(ScriptCompilerData& d);
