#pragma once

// The fixed codes the parser writes into the syntax tree and the code
// generator reads back. The values are part of the saved form: never
// renumber them.
namespace AST {

// serialize's flag word; passed down unchanged to every nested node.
enum SerialFlags {
    SerialLoadKinds = 1, // on load, take each variant's alternative from its "_type" name
    SerialSave = 2,      // save; when clear, the node loads
    SerialPositions = 4, // also save line and column
};

// binary::_op. BinReserved has no token.
enum BinaryOp {
    BinPlus = 0,
    BinMinus = 1,
    BinMod = 2,
    BinMul = 3,
    BinDiv = 4,
    BinDivReal = 5,
    BinAndBits = 6,
    BinShl = 7,
    BinShr = 8,
    BinOrBits = 9,
    BinReserved = 10,
    BinAnd = 11,
    BinCAnd = 12,
    BinOr = 13,
    BinCOr = 14,
    BinXor = 15,
    BinLt = 16,
    BinGt = 17,
    BinLe = 18,
    BinGe = 19,
    BinEq = 20,
    BinNe = 21,
};

// unary::_op.
enum UnaryOp { UnPlus = 0, UnMinus = 1, UnNot = 2, UnComplement = 3 };

// internalexpr::_type: the built-in operations written as keyword(args).
enum InternalOp {
    OpLow = 0,
    OpHigh = 1,
    OpInc = 2,
    OpDec = 3,
    OpAdd = 4,
    OpAnd = 5,
    OpConcat = 6,
    OpEq = 7,
    OpNe = 8,
    OpGe = 9,
    OpGt = 10,
    OpLe = 11,
    OpLt = 12,
    OpMax = 13,
    OpMin = 14,
    OpMul = 15,
    OpOr = 16,
    OpXor = 17,
    OpMux = 18,
};

// internalfst::_type.
enum InternalStatement { StmtBreak = 0, StmtContinue = 1, StmtExit = 2 };

// statement::_flags. A statement compiled while the parse went on stands
// empty in the tree, at its position, with StmtCompiledAhead set.
enum StatementFlags { StmtCompiledAhead = 1 };

// tryst::_flags.
enum TryFlags { TryHasExcept = 1, TryHasFinally = 2 };

// class_type::_flags: set for RECORD, clear for CLASS.
enum ClassFlags { ClassIsRecord = 1 };

// class_section::_flags holds the whole value.
enum Visibility { VisPublic = 0, VisProtected = 1, VisPrivate = 2 };

// proc_decl::_flags.
enum ProcFlags {
    ProcProcedure = 2, // also a Structured-Text FUNCTION_BLOCK
    ProcFunction = 4,  // also a Structured-Text FUNCTION
    ProcConstructor = 8,
    ProcDestructor = 16,
    ProcOverride = 32,
    ProcOverload = 64,
};

// formal_param::_flags.
enum ParamFlags { ParamByRef = 1, ParamConst = 2 };

// var_decl::_flags.
enum VarFlags { VarInput = 1, VarOutput = 2, VarRetain = 4, VarExternal = 8, VarConstant = 16 };

// unit::_flags: which parts were written.
enum UnitFlags {
    UnitInterface = 1,
    UnitImplementation = 2, // present and holding at least one declaration part
    UnitBegin = 4,
    UnitInitialization = 8,
    UnitFinalization = 16,
};

} // namespace AST
