// Configuration node documents: a station read from YAML goes through
// importBase and loadNode for every top node, under the tree editing
// tests' node descriptions. A saved station must load into a fresh model
// that saves the same document again.

#include "fuzz/documentroundtrip.h"

#include "config/tests/treeedit_provider.h"
#include "config/tree/commontreemodel.h"
#include "config/tree/configurationitem.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

treeedit::FixtureProvider *provider()
{
    static treeedit::FixtureProvider instance;
    static const bool loaded =
        instance.loadFile(QStringLiteral(KORVEX_SOURCE_DIR "/config/tests/treeedit_fixture/descriptions.yaml"));
    if (!loaded)
        documentfuzz::fail("node descriptions not found", QStringLiteral(KORVEX_SOURCE_DIR), QString());
    return &instance;
}

DataTree loadAndExport(const DataTree &document)
{
    CommonTreeModel model(nullptr);
    model.setColumnHeaders({QStringLiteral("id"), QStringLiteral("title")});
    model.setDescriptionProvider(provider());
    model.importBase(document);
    const DataTree tops = document.value(QStringLiteral("children"));
    for (int i = 0; i < tops.size(); ++i)
        model.loadNode(model.baseItem(), tops.at(i));
    // The base node's document leaves out the kinds; each top node and its
    // subtree is exported with them, as a station is saved.
    DataTree exported = model.exportBase(true, {});
    DataTree &children = exported[QStringLiteral("children")];
    children.setKind(DataTree::List);
    for (const ConfigurationItem *top : model.baseItem()->children())
        children.append(top->exportToTree(false, false, true));
    return exported;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Nodes and table models start timers and defer deletions.
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    DataTree document;
    document.parse(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)),
                   QStringLiteral("yaml"));
    // The first load may keep table rows whose key cells were carried over
    // from the row before (a short row); saved, such rows share a key and
    // the next load merges them. From the first save on, a station must
    // load to itself.
    const DataTree first = loadAndExport(loadAndExport(document));
    const DataTree second = loadAndExport(first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::removePostedEvents(nullptr);
    if (!documentfuzz::sameTree(second, first))
        documentfuzz::fail("saved station loads to another station", documentfuzz::yamlText(first),
                           documentfuzz::yamlText(second));
    return 0;
}
