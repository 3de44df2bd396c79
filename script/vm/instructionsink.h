#pragma once

#include "script/vm/scriptinstruction.h"

#include <cstddef>
#include <utility>
#include <vector>

// Where finished instructions go, one after another in order: a module's
// code packed as it comes (InstructionPack::Builder), so that a compile's
// join never holds the whole module at full size, or a plain list.
class InstructionSink
{
public:
    // Takes `in`, which may be left moved from.
    virtual void add(ScriptInstruction &in) = 0;
    // Instructions taken so far.
    virtual std::size_t size() const = 0;

protected:
    ~InstructionSink() = default;
};

// Appends to a list.
class InstructionListSink final : public InstructionSink
{
public:
    explicit InstructionListSink(std::vector<ScriptInstruction> &list) : list_(list) {}
    void add(ScriptInstruction &in) override { list_.push_back(std::move(in)); }
    std::size_t size() const override { return list_.size(); }

private:
    std::vector<ScriptInstruction> &list_;
};
