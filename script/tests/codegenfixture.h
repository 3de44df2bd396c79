#pragma once

// Parses a script, compiles it with the code generator and, on request,
// links the code into the machine the way the compile driver does (labels
// to call targets, "__start" to the entry) and runs it.
#include "core/compiler/compilermessages.h"
#include "script/frontend/funcobj.h"
#include "script/frontend/parser.h"
#include "script/frontend/scanner.h"
#include "script/frontend/symboltable.h"
#include "script/vm/codegen/codegenerator.h"
#include "script/vm/opcode.h"
#include "script/tests/slotstext.h"
#include "script/vm/scriptmachine.h"
#include "script/vm/standardlibrary.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <map>
#include <sstream>
#include <string>

namespace fixture {

// One line per instruction: the mnemonic and the operands, PUSH values with
// their type; labels and call targets in braces.
inline QString instructionText(const ScriptInstruction &in)
{
    std::string t = opcodeMnemonic(in.opcode);
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    for (std::size_t i = 0; i < in.operands.size(); ++i) {
        t += i == 0 ? " " : ",";
        t += in.opcode == PUSH && i == 0 ? in.operands[i].toText(true) : in.operands[i].toText(false);
    }
    if (!in.callTarget().empty())
        t += " ->" + in.callTarget();
    if (!in.label().empty())
        t += " {" + in.label() + "}";
    return QString::fromStdString(t);
}

inline QStringList listing(const CodeBlock &code)
{
    QStringList out;
    for (const ScriptInstruction &in : code.instructions)
        out << instructionText(in);
    return out;
}

struct CodegenRun
{
    PascalLike::Scanner scanner;
    CompilerMessages messages;
    PascalLike::Parser parser{scanner, messages};
    ScriptMachine machine;
    CodeGenerator generator{&messages, &machine};
    CodeBlock code;
    std::ostringstream output;
    std::ostringstream errors;

    CodegenRun()
    {
        // Every designator logs a debug line; keep the test output readable.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        generator.reset();
    }

    // Declares a host function before compiling: params as "name:type" or
    // "var name:type", the result type empty for a procedure.
    FuncObj *hostFunction(const QString &name, const QStringList &params, const QString &result,
                          BuiltinFunction callback = nullptr)
    {
        FuncDecl decl;
        decl.name = name;
        decl.typeName = result;
        for (QString p : params) {
            ParamDecl param;
            if (p.startsWith(QLatin1String("var "))) {
                param.byReference = true;
                p = p.mid(4);
            }
            param.name = p.section(QLatin1Char(':'), 0, 0);
            param.typeName = p.section(QLatin1Char(':'), 1);
            decl.params << param;
        }
        if (callback)
            callbacks[name.toLower().toStdString()] = callback;
        return generator.symbolTable()->declareFunction(nullptr, decl, false, false, true);
    }

    // Declares a host function of one real, bound as such at run().
    FuncObj *hostRealFunction(const QString &name, double (*real)(double))
    {
        realFunctions[name.toLower().toStdString()] = real;
        return hostFunction(name, {QStringLiteral("x:real")}, QStringLiteral("real"));
    }

    // Declares Len(s: string): int, bound at run() by the standard library.
    void hostLength()
    {
        hostFunction(QStringLiteral("Len"), {QStringLiteral("s:string")}, QStringLiteral("int"));
        standardLibrary = true;
    }

    // Compiles a whole text; the listing of the code it gave.
    QStringList compile(const QString &text, bool st = false)
    {
        scanner.setText(text);
        parser.setStructuredText(st);
        parser.setBlockIndex(0);
        parser.Parse();
        code = generator.compileSource(parser.source());
        return listing(code);
    }

    // The statements of a program body after the given declarations.
    QStringList body(const QString &declarations, const QString &statements)
    {
        return compile(QStringLiteral("program p;\n") + declarations + QStringLiteral("\nbegin\n") + statements +
                       QStringLiteral("\nend."));
    }

    QStringList errorTexts() const
    {
        QStringList out;
        for (const CompilerMessage &m : messages.messages)
            if (m.kind == CompilerMessage::Error)
                out << m.text;
        return out;
    }

    QStringList allTexts() const
    {
        QStringList out;
        for (const CompilerMessage &m : messages.messages)
            out << m.text;
        return out;
    }

    // Links the last compiled code into the machine and resets it for a
    // run; false on a link problem (the text is in errors).
    bool link(std::int32_t limit = 100000)
    {
        machine.instructions = code.instructions;
        std::map<std::string, std::int32_t> labels;
        for (std::size_t i = 0; i < machine.instructions.size(); ++i)
            if (!machine.instructions[i].label().empty())
                labels[machine.instructions[i].label()] = static_cast<std::int32_t>(i);
        for (ScriptInstruction &in : machine.instructions) {
            if (in.callTarget().empty())
                continue;
            std::int32_t target = -1;
            if (in.opcode == CALLX) {
                target = machine.addFunction(in.callTarget());
                auto cb = callbacks.find(in.callTarget());
                auto real = realFunctions.find(in.callTarget());
                if (cb != callbacks.end())
                    machine.bindFunction(in.callTarget(), cb->second);
                else if (real != realFunctions.end())
                    machine.bindRealFunction(in.callTarget(), real->second);
                else if (standardLibrary)
                    StandardLibrary::registerBuiltins(&machine);
            } else if (labels.count(in.callTarget())) {
                target = labels[in.callTarget()];
            }
            ScriptVariant operand;
            operand.setValue(target, SVT_INT32);
            in.operands.set(0, operand);
        }
        machine.entryPc = labels.count("__start") ? labels["__start"] : 0;
        machine.outputStream = &output;
        machine.errorStream = &errors;
        machine.instructionLimit = limit;
        if (!machine.link())
            return false;
        machine.allocateStatics();
        machine.reset();
        return true;
    }

    // Links the last compiled code and runs it; false on a link or run
    // problem (the text is in errors).
    bool run(std::int32_t limit = 100000)
    {
        if (!link(limit))
            return false;
        // Every program run here is also a case of the differential rule: a
        // copy run by the general interpreter must end the same way.
        ScriptMachine reference = machine;
        std::ostringstream referenceOutput, referenceErrors;
        reference.outputStream = &referenceOutput;
        reference.errorStream = &referenceErrors;
        reference.traceFlags |= ScriptMachine::TraceGeneral;
        const std::string outputBefore = output.str(), errorsBefore = errors.str();
        reference.run();
        machine.run();
        EXPECT_EQ(output.str(), outputBefore + referenceOutput.str()) << "output of the general interpreter";
        EXPECT_EQ(errors.str(), errorsBefore + referenceErrors.str()) << "errors of the general interpreter";
        EXPECT_EQ(machineText(machine), machineText(reference)) << "state left by the general interpreter";
        return errors.str().empty();
    }

    // Everything a run leaves that a user can see: counters, frames, the
    // stack up to its top and the statics, each slot with its type and its
    // changed flag.
    static std::string machineText(const ScriptMachine &m)
    {
        std::string t = "executed " + std::to_string(m.executedCount()) + " pc " + std::to_string(m.pc()) + " top " +
                        std::to_string(m.stackTop()) + " state " + std::to_string(m.runState()) + " frames " +
                        std::to_string(m.frames().size()) + "\nstack\n" +
                        slotsText(m.stackSlots(m.stackTop()), static_cast<std::size_t>(std::max(0, m.stackTop()))) + "statics\n" +
                        slotsText(m.statics(), m.statics().size());
        return t;
    }

    std::map<std::string, BuiltinFunction> callbacks;
    std::map<std::string, double (*)(double)> realFunctions;
    bool standardLibrary = false;
};

} // namespace fixture
