// Fuzzes the parser over scanned text and the saved form of the tree it
// builds. The first byte picks the form (bit 0: Structured Text, bit 1: the
// single-assignment entry). Every parse must end with a well-formed tree;
// a tree that saves must load back into a tree that saves the same.

#include "astroundtrip.h"

#include "config/document/datatree.h"
#include "core/compiler/compilermessages.h"
#include "script/frontend/ast/assignmentst.h"
#include "script/frontend/ast/codes.h"
#include "script/frontend/ast/pascalsource.h"
#include "script/frontend/parser.h"
#include "script/frontend/scanner.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));

    PascalLike::Scanner scanner;
    CompilerMessages messages;
    PascalLike::Parser parser(scanner, messages);
    scanner.setText(text);
    parser.setStructuredText(mode & 1);
    if (mode & 2) {
        AST::assignmentst node;
        parser.ParseAssignment(node);
        astfuzz::checkRoundTrip(node);
    } else {
        parser.setBlockIndex(1);
        parser.Parse();
        AST::pascalSource tree = parser.source();
        check(tree._pos.block == 1);
        astfuzz::checkRoundTrip(tree);
    }
    for (const CompilerMessage &m : messages.messages)
        check(m.pos.line >= 1 && m.pos.column >= 1 && !m.text.isEmpty());
    check(messages.errorCount == messages.messages.size());
    return 0;
}
