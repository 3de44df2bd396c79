// The compile of a list of texts (block by block, or one expression), the
// link of labels and call targets, and the debug dumps.

#include "script/frontend/driver/scriptcompiler.h"

#include "script/frontend/ast/assignmentst.h"
#include "script/frontend/ast/pascalsource.h"
#include "script/frontend/driver/expressionrewrite.h"
#include "script/frontend/driver/scriptcompilerdata.h"
#include "script/frontend/parser.h"
#include "script/frontend/preprocessor.h"
#include "script/frontend/scanner.h"
#include "script/frontend/symboltable.h"
#include "script/vm/codeblock.h"
#include "script/vm/codegen/codegenerator.h"
#include "script/vm/opcode.h"
#include "script/vm/scriptmachine.h"

#include <QDebug>
#include <QRegularExpression>

#include <exception>
#include <map>
#include <string>
#include <utility>

namespace {

const QString textKey = QStringLiteral("text");

QString entryText(const DataTree& entry)
{
    return entry.value(textKey).scalar().toString();
}

// A dump is a debugging aid: its failure must never fail the compile the
// editor asked for on a keystroke.
template <typename Fn> void guarded(const char* what, Fn fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        qDebug().noquote() << what << "failed:" << e.what();
    } catch (...) {
        qDebug().noquote() << what << "failed";
    }
}

// Runs the generator over a tree the parser reported an error in: the
// symbols it declares serve completion, while its messages about the gaps
// and its code are dropped, so the syntax error stands alone.
template <typename Fn> void walkSilentlyWith(CompilerMessages& messages, Fn generate)
{
    const CompilerMessages kept = messages;
    generate();
    messages = kept;
}

// The messages of pieces compiled while the text was still being parsed
// come before any syntax error, which lies further on in the text. After a
// syntax error they go, as walkSilentlyWith drops the generator's messages:
// before is the list as the parse began, aheadEnd the end of the pieces'
// messages.
void dropMessagesAhead(CompilerMessages& messages, const CompilerMessages& before, int aheadEnd)
{
    CompilerMessages kept = before;
    for (int i = aheadEnd; i < messages.messages.size(); ++i)
        kept.add(messages.messages.at(i));
    messages = kept;
}

// Whether the text holds nothing but white space (without the copy that
// trimming makes).
bool blank(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// A call's operand 0 set to its callee's index, of the tag it has, int32
// where it has none.
void setCallIndex(ScriptInstruction& in, std::int32_t index)
{
    if (in.operands.empty())
        in.operands.resize(1);
    ScriptVariant operand = in.operands[0];
    if (operand.type() == SVT_UNDEFINED)
        operand.setValue(index, SVT_INT32);
    else
        operand.setValue(index);
    in.operands.set(0, operand);
}

// Clears the parser's part sink however the compile ends.
struct PartSinkScope
{
    PascalLike::Parser& parser;
    ~PartSinkScope() { parser.setPartSink(nullptr); }
};

} // namespace

// The labels and the host functions of the code as the compile gives it.
// A call of a host function, and of a routine whose label came before it,
// is linked as it is packed; a call before its routine's label is set in
// the packed code by the link; only a label given twice (or a call whose
// callee cannot be set in place) has the link read all of the code again.
// The host functions are added to the machine by the link, in the order
// the code calls them first, so that a compile that fails adds none.
struct ScriptCompiler::CallLinks
{
    InstructionPack code;
    std::map<std::string, std::int32_t> labels;
    std::map<std::string, std::int32_t> externals;
    std::vector<std::string> externalNames;
    // Calls before their callee's label: where their operand is, the callee.
    std::vector<std::pair<std::size_t, std::string>> ahead;
    std::size_t functionCount = 0; // the machine's before the compile
    bool read = false;   // whether the compile read them all
    bool relink = false; // whether the code is to be read again
};

namespace {

class LinkingSink final : public InstructionSink
{
public:
    LinkingSink(InstructionPack::Builder& out, ScriptCompiler::CallLinks& links) : out_(out), links_(links) {}
    void add(ScriptInstruction& in) override;
    std::size_t size() const override { return out_.size(); }

private:
    InstructionPack::Builder& out_;
    ScriptCompiler::CallLinks& links_;
};

void LinkingSink::add(ScriptInstruction& in)
{
    const auto at = static_cast<std::int32_t>(out_.size());
    if (!in.label().empty() && !links_.labels.emplace(in.label(), at).second) {
        links_.labels[in.label()] = at;
        links_.relink = true;
    }
    const std::string& target = in.callTarget();
    if (!target.empty() && in.opcode == CALL) {
        const auto it = links_.labels.find(target);
        if (it == links_.labels.end()) {
            const std::size_t offset = out_.addSettable(in);
            if (offset == InstructionPack::noOffset)
                links_.relink = true;
            else
                links_.ahead.emplace_back(offset, target);
            return;
        }
        setCallIndex(in, it->second);
    } else if (!target.empty() && in.opcode == CALLX) {
        auto it = links_.externals.find(target);
        if (it == links_.externals.end()) {
            const auto index = static_cast<std::int32_t>(links_.functionCount + links_.externalNames.size());
            it = links_.externals.emplace(target, index).first;
            links_.externalNames.push_back(target);
        }
        setCallIndex(in, it->second);
    }
    out_.add(in);
}

} // namespace

bool ScriptCompiler::compile(const DataTree& entries)
{
    d->messages.clear();
    d->runnable = false;
    QString lastText;
    try {
        ++d->generation;
        d->generator->reset();
        // Only the tree dump reads the tree after the compile.
        d->generator->setReleaseStatements(!(d->options & DumpTreeOption));
        importDeclarations();
        d->frontEnd().setStructuredText(d->mode == StructuredTextMode);
        d->machine->entryPc = 0;
        CallLinks links;
        if (d->mode == PascalMode || d->mode == StructuredTextMode)
            compileBlocks(entries, lastText, links);
        else if (d->mode == ExpressionMode)
            compileExpression(entries, lastText);
        // The tokens and the text copy are of no use to the run, nor is what
        // the sinks left of the tree (its declarations), unless it is
        // dumped, nor the scanner and the parser themselves.
        d->scanner->release();
        if (!(d->options & DumpTreeOption))
            d->releaseFrontEnd();
        link(links);
        // The table stays for the debugger, the watches and the editor,
        // which only read it.
        symbolTable()->settle();
    } catch (const std::exception& e) {
        // A stage that gives up must not take the editor with it.
        d->messages.add(CompilerMessage(CompilerMessage::Error, QStringLiteral("Internal compiler error: ") +
                                                                    QString::fromUtf8(e.what())));
    }
    dumpAfterCompile(lastText);
    const bool ok = d->messages.errorCount == 0;
    if (!ok)
        d->runnable = false;
    if (d->options & DumpMessagesOption)
        for (const CompilerMessage& m : d->messages.messages)
            qWarning().noquote() << m.toString(true);
    return ok;
}

void ScriptCompiler::compileBlocks(const DataTree& entries, QString& lastText, CallLinks& links)
{
    // Packed as the generator gives it, its calls linked: the module is
    // never held at full size, by the compile, the link or the machine.
    InstructionPack::Builder code;
    links.functionCount = d->machine->functions.size();
    LinkingSink linking(code, links);
    int blockIndex = 0;
    bool syntaxFailed = false;
    // Whatever the declaration import reported is the host's concern, not
    // the script's.
    d->messages.clear();
    // A program's declaration parts and main statements are compiled as
    // the parser finishes them, so that a long program's tree is never held
    // whole; not when the tree is to be dumped.
    int aheadEnd = 0;
    PascalLike::Parser::PartSink sink;
    if (!(d->options & DumpTreeOption)) {
        sink.declarationPart = [this, &aheadEnd](const AST::decl_part& part) {
            d->generator->compileProgramPart(part);
            aheadEnd = d->messages.messages.size();
        };
        sink.statement = [this, &aheadEnd](const AST::statement& statement) {
            d->generator->compileProgramStatement(statement);
            aheadEnd = d->messages.messages.size();
        };
        sink.nestedStatement = [this](const AST::statement& statement, int loops) {
            d->generator->compileNestedStatement(statement, loops);
        };
        sink.routine = [this, &aheadEnd](const AST::proc_def& definition, const std::function<bool()>& parseRest) {
            CodeGenerator::OpenRoutine routine;
            d->generator->openRoutine(definition, routine);
            aheadEnd = d->messages.messages.size();
            const bool failed = parseRest();
            d->generator->closeRoutine(definition, routine, failed);
            // After an error the messages are left as they were.
            if (!failed)
                aheadEnd = d->messages.messages.size();
        };
        d->parser->setPartSink(&sink);
    }
    const PartSinkScope sinkScope{*d->parser};
    for (const DataTree& entry : entries.list()) {
        const QString written = entryText(entry);
        // A text the preprocessor would only end the lines of is read where
        // it stands, its lines ended as it would end them: no copy of it is
        // held while it is parsed. The listing shows the preprocessed text.
        const bool asWritten =
            !(d->options & DumpListingOption) && PascalLike::Preprocessor::onlyEndsLines(written);
        QString text = asWritten ? written : preprocess(written);
        if (blank(text))
            continue;
        // The text goes once it is parsed; the listing keeps the last.
        if (d->options & DumpListingOption)
            lastText = text;
        d->parser->setBlockIndex(blockIndex++);
        d->scanner->setText(text, asWritten);
        text.clear();
        const CompilerMessages beforeParse = d->messages;
        aheadEnd = d->messages.messages.size();
        d->parser->Parse();
        d->scanner->setText(QString());
        // A partial tree gives only follow-on errors, and the blocks after
        // it may miss its declarations: from the first syntax error on,
        // blocks are only walked for the symbols that completion reads.
        syntaxFailed = syntaxFailed || d->parser->failed();
        if (syntaxFailed) {
            dropMessagesAhead(d->messages, beforeParse, aheadEnd);
            walkSilentlyWith(d->messages, [&] { d->generator->compileSource(d->parser->source()); });
            continue;
        }
        // The count covers the whole compile: after an error no code is
        // kept, that of the blocks before it included.
        d->generator->compileSource(d->parser->source(), linking);
    }
    if (d->messages.errorCount == 0) {
        code.finish(links.code);
        links.read = true;
    } else {
        links = CallLinks(); // no code to link
    }
}

void ScriptCompiler::compileExpression(const DataTree& entries, QString& lastText)
{
    const QString text = ExpressionRewrite::apply(entries.size() > 0 ? entryText(entries.at(0)) : QString());
    lastText = text;
    d->scanner->setText(text);
    d->parser->setBlockIndex(0);
    AST::assignmentst assignment;
    d->parser->ParseAssignment(assignment);
    if (d->parser->failed()) {
        walkSilentlyWith(d->messages, [&] { d->generator->compileAssignment(assignment); });
        return;
    }
    CodeBlock block = d->generator->compileAssignment(assignment);
    d->machine->instructions = std::move(block.instructions);
}

void ScriptCompiler::link(CallLinks& links)
{
    ScriptMachine& m = *d->machine;
    std::map<std::string, std::int32_t> labels = std::move(links.labels);
    std::map<std::string, std::int32_t> externals = std::move(links.externals);
    for (const std::string& name : links.externalNames)
        m.addFunction(name);
    QSet<QString> unresolved;
    // One error per name, however many calls.
    const auto unresolvedCall = [&](const std::string& callTarget) {
        const QString name = QString::fromStdString(callTarget);
        if (!unresolved.contains(name)) {
            unresolved.insert(name);
            d->messages.add(CompilerMessage(CompilerMessage::Error, QStringLiteral("Unresolved function:") + name));
        }
    };
    if (links.read) {
        // The calls ahead of their callees, in the order of the code.
        if (!links.relink)
            for (const auto& [offset, callTarget] : links.ahead) {
                const auto it = labels.find(callTarget);
                if (it == labels.end())
                    unresolvedCall(callTarget);
                links.code.setInt32At(offset, it != labels.end() ? it->second : -1);
            }
        m.takeCode(std::move(links.code));
    }
    // Code the compile did not link as it came is read, and rewritten
    // below, where it is: packed code stays packed.
    bool calls = links.relink;
    if (!links.read) {
        std::int32_t at = 0;
        m.instructions.forEach([&](const ScriptInstruction& in) {
            if (!in.label().empty())
                labels[in.label()] = at;
            calls = calls || !in.callTarget().empty();
            ++at;
        });
    }

    const auto resolve = [&](ScriptInstruction& in) {
        const std::string& callTarget = in.callTarget();
        if (callTarget.empty())
            return;
        std::int32_t index = -1;
        if (in.opcode == CALL) {
            const auto it = labels.find(callTarget);
            if (it != labels.end())
                index = it->second;
            else
                unresolvedCall(callTarget);
        } else if (in.opcode == CALLX) {
            const auto it = externals.find(callTarget);
            if (it != externals.end()) {
                index = it->second;
            } else {
                index = m.addFunction(callTarget);
                externals[callTarget] = index;
            }
        } else {
            return;
        }
        setCallIndex(in, index);
    };
    if (calls)
        m.changeCode(resolve);

    const std::string entry = d->generator->entryLabel();
    const auto it = labels.find(entry);
    m.entryPc = it != labels.end() ? it->second : 0;
    d->runnable = !entry.empty() && it != labels.end();
}

void ScriptCompiler::dumpAfterCompile(const QString& lastText)
{
    if (d->options & DumpTreeOption)
        guarded("syntax tree dump", [&] {
            DataTree tree;
            d->frontEnd().source().serialize(tree, 2);
            tree.removeEmpty();
            QString text;
            tree.emitText(text, false, 0);
            text.remove(QLatin1Char('\r'));
            qDebug().noquote() << QStringLiteral("ast=\n") + text;
        });
    if (d->options & DumpSymbolsOption)
        guarded("symbol table dump", [&] { symbolTable()->dump(); });
    if (d->options & DumpListingOption)
        guarded("listing", [&] { writeListing(lastText); });
}

void ScriptCompiler::writeListing(const QString& lastText) const
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = lastText.split(lineBreak);
    const ScriptMachine& m = *d->machine;
    QString out = QStringLiteral("start: [%1], %2\n").arg(m.entryPc).arg(QString::fromStdString(d->generator->entryLabel()));
    int lastLine = -1;
    std::size_t i = 0;
    m.instructions.forEach([&](const ScriptInstruction& in) {
        if (in.line >= 0 && in.line != lastLine) {
            lastLine = in.line;
            // Lines count from 1; a line past the text shows empty.
            const QString source = in.line >= 1 && in.line <= lines.size() ? lines[in.line - 1].trimmed() : QString();
            out += QStringLiteral("\n>> ") + source + QLatin1Char('\n');
        }
        out += QStringLiteral("%1:%2\n").arg(i++).arg(QString::fromStdString(in.toText(true)));
    });
    qDebug().noquote() << out;
}
