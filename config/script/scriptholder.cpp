/*
 * Keeps a node's script document and compiles it with the compiler shared by the whole tree. A new
 * text goes from load() or setText() into compile(), which prepares the compiler, hands it the
 * library entries and the script, copies the results into the members and then calls the node's
 * scriptChanged(). Since other scripts use the same compiler, its mode and options are set before
 * each compile and its results are copied at once.
 */
#include "config/script/scriptholder.h"

#include "config/script/scriptcompilerseam.h"
#include "config/script/scriptenvironment.h"
#include "config/tree/commontreemodel.h"
#include "config/tree/configurationitem.h"

namespace {
const QString textKey = QStringLiteral("text");
const QString typeKey = QStringLiteral("type");
const QString periodKey = QStringLiteral("interrogationMS");
const QString librariesKey = QStringLiteral("libraries");
const QString structuredText = QStringLiteral("st");
} // namespace

ScriptHolder::ScriptHolder(ConfigurationItem* node)
    : m_node(node)
{
}

ScriptHolder::~ScriptHolder() = default;

// Null when the node, its tree model or the model's environment is missing; callers treat this as
// a tree without a host.
ScriptEnvironment* ScriptHolder::environment() const
{
    CommonTreeModel* model = m_node ? m_node->model() : nullptr;
    return model ? model->scriptEnvironment() : nullptr;
}

ScriptCompilerSeam* ScriptHolder::compiler() const
{
    ScriptEnvironment* env = environment();
    return env ? env->compiler() : nullptr;
}

bool ScriptHolder::load(DataTree document)
{
    m_type = document.value(typeKey).scalar().toString();
    const QString newText = document.value(textKey).scalar().toString();
    bool isNumber = false;
    const int period = document.value(periodKey).scalar().toInt(&isNumber);
    m_interrogationMS = isNumber ? period : 0;
    m_libraries.clear();
    const DataTree libraries = document.value(librariesKey);
    if (libraries.kind() == DataTree::List)
        for (const DataTree& entry : libraries.list())
            m_libraries.append(entry.scalar().toString());
    // Comes last because setText() may compile, and compile() reads the type, period and libraries
    // stored above. The same text with another type or period is stored without a compile.
    setText(newText);
    return true;
}

void ScriptHolder::loadDeviceScript(const QString& name)
{
    ScriptEnvironment* env = environment();
    // Without a host there is no device script to take: the text stays.
    if (name.isEmpty() || !env)
        return;
    DataTree document;
    document[textKey] = DataTree(env->deviceScriptText(name));
    document[typeKey] = DataTree(structuredText);
    load(document);
}

DataTree ScriptHolder::toTree() const
{
    DataTree document;
    document[textKey] = DataTree(m_text);
    document[typeKey] = DataTree(m_type);
    document[periodKey] = DataTree(m_interrogationMS);
    DataTree& libraries = document[librariesKey];
    // load() takes library names only from a list, so the kind is set here for the document to
    // read back.
    libraries.setKind(DataTree::List);
    libraries.setStringList(m_libraries);
    return document;
}

void ScriptHolder::setText(const QString& text)
{
    // An unchanged text ends here, so a node hook that stores the same text again starts no
    // further compile.
    if (text == m_text)
        return;
    m_text = text;
    compile();
}

void ScriptHolder::prepareCompiler()
{
    ScriptEnvironment* env = environment();
    ScriptCompilerSeam* c = env ? env->compiler() : nullptr;
    if (!c)
        return;
    // Other forms compile in whatever mode the shared compiler was left.
    if (m_type == structuredText)
        c->setMode(ScriptCompilerSeam::StructuredTextMode);
    // Passed on whether the setting is on or off: the compiler is shared, and a bit set for one
    // node's script would otherwise still hold for the next.
    c->setCodeGeneratorOption(ScriptCompilerSeam::ForbidExternalOption,
                              m_settings.value(QStringLiteral("forbidExternal")).scalar().toBool());
    env->prepareCompiler(c, m_node, m_libraries);
}

void ScriptHolder::compile()
{
    // Taken before the compiler runs; the same copy is compiled, compared and stored.
    const DataTree document = toTree();
    if (ScriptCompilerSeam* c = compiler()) {
        prepareCompiler();
        DataTree entries = c->libraries();
        entries.setKind(DataTree::List);
        // The script goes behind the libraries, which have to be compiled ahead of it: with two
        // library entries it is the third.
        entries.append(document);
        m_compiled = c->compile(entries);
        // Taken whatever the outcome: a failed compile still declares what
        // it got through.
        m_globalVariables = c->exportGlobalVariables();
        m_classTypes = c->exportClassTypes();
        m_runnable = c->machineRunnable();
        m_bytecodeHex.clear();
        if (m_compiled) {
            m_bytecodeHex = c->machineHexText();
        } else {
            const CompilerMessages messages = c->messages();
            // A successful compile does not touch the error text, so read it together with
            // isCompiled().
            if (!messages.messages.isEmpty())
                m_errorText = messages.messages.first().toString(true);
        }
    } else {
        // A tree without a host compiles nothing: no outcome to keep.
        m_compiled = false;
        m_runnable = false;
        m_bytecodeHex.clear();
        m_globalVariables = DataTree();
        m_classTypes = DataTree();
    }
    // Covers text, type, period and libraries: a repeated compile() with none of them altered
    // reports false to the node.
    const bool changed = document != m_lastDocument;
    // Stored before the node hears of it, so a compile started from the
    // node's hook compares with this document.
    m_lastDocument = document;
    if (m_node)
        m_node->scriptChanged(changed);
}

QString ScriptHolder::title() const
{
    if (!m_node)
        return QString();
    const QString nodeTitle = m_node->title();
    return nodeTitle.isEmpty() ? m_node->idPath(0) : nodeTitle;
}

QList<ScriptTextInterface*> ScriptHolder::libraries()
{
    // The names are resolved anew at each call; without a host the list is empty.
    ScriptEnvironment* env = environment();
    return env ? env->libraryScripts(m_libraries) : QList<ScriptTextInterface*>();
}
