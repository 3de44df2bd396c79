// Fuzzes the syntax tree's saved form with any document: the first byte
// picks the document form (bit 0: UBJSON, else YAML) and the root (bit 1:
// the single assignment, else a whole source). A document loads into a
// tree or ends with the error of a kind that has no saved form; a tree
// that saves must load back into a tree that saves the same document.

#include "astroundtrip.h"

#include "config/document/datatree.h"
#include "script/frontend/ast/assignmentst.h"
#include "script/frontend/ast/codes.h"
#include "script/frontend/ast/pascalsource.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

template <class T>
void checkLoadSaveLoad(DataTree &document)
{
    T node;
    try {
        node.serialize(document, AST::SerialLoadKinds);
    } catch (const std::runtime_error &) {
        return;
    }
    astfuzz::checkRoundTrip(node);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    DataTree document;
    document.parse(bytes, (data[0] & 1) ? QStringLiteral("ubjson") : QStringLiteral("yaml"));
    if (data[0] & 2)
        checkLoadSaveLoad<AST::assignmentst>(document);
    else
        checkLoadSaveLoad<AST::pascalSource>(document);
    return 0;
}
