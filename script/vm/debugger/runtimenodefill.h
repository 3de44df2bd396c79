#pragma once

class RuntimeNode;
class Scope;
class SymbolTable;

// Top-level nodes of the run-time value tree, made from a symbol table. They
// live here rather than in the table so that the front end never depends
// on the value model.

// One node per external variable of the global scope, in order, appended to
// parent: id the lower-case name, comment the symbol's comment.
void fillExternalNodes(const SymbolTable &table, RuntimeNode *parent);
// The same for the frame variables of scope; nothing without a scope.
void fillFrameNodes(const SymbolTable &table, RuntimeNode *parent, const Scope *scope);
