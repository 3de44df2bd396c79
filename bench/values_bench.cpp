/*
 * Measures script values and byte streams: copying, assigning and converting single values, moving
 * 32-bit words through a stream, and writing, reading and sizing a large array in byte form. The
 * inputs are built before the timed loops, but whatever a loop body creates is also destroyed
 * within the measured time. The plain byte-swap loop handles as many words as the stream loops, so
 * their throughput figures can be set side by side.
 */
#include "core/io/bytestream.h"
#include "core/values/scriptvariant.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// At four bytes each, the word loops move 400000 bytes per pass.
constexpr int arrayElements = 100000;

ScriptVariant int32Value(std::int32_t v)
{
    ScriptVariant s;
    s.setValue(v);
    return s;
}

// A number, a text and a two-element array, so the value copied has another container nested in
// it.
ScriptVariant smallMap()
{
    ScriptVariant m;
    m.member("id").setValue(7);
    m.member("name").setValue("pump-3");
    m.member("limits").appendElement(int32Value(1));
    m.member("limits").appendElement(int32Value(2));
    return m;
}

ScriptVariant bigArray()
{
    // Sized once before filling, so the loop sets existing elements instead of growing the array;
    // element i holds i.
    ScriptVariant a;
    a.resizeArray(arrayElements);
    for (int i = 0; i < arrayElements; ++i)
        a.element(i).setValue(i);
    return a;
}

void BM_CopyInt32(benchmark::State &state)
{
    ScriptVariant v = int32Value(42);
    for (auto _ : state) {
        // The copy goes out of scope in the same pass, so the figure is construction plus
        // destruction.
        ScriptVariant copy(v);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyInt32);

void BM_CopyText(benchmark::State &state)
{
    ScriptVariant v;
    v.setValue("a text of moderate length");
    for (auto _ : state) {
        ScriptVariant copy(v);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyText);

void BM_CopySmallMap(benchmark::State &state)
{
    ScriptVariant v = smallMap();
    for (auto _ : state) {
        ScriptVariant copy(v);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopySmallMap);

// Integer to integer, the case to compare the mixed-kind assignment below with.
void BM_AssignSameKind(benchmark::State &state)
{
    ScriptVariant target = int32Value(0);
    ScriptVariant source = int32Value(5);
    for (auto _ : state) {
        target.assign(source);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_AssignSameKind);

void BM_AssignDoubleToInt32(benchmark::State &state)
{
    ScriptVariant target = int32Value(0);
    ScriptVariant source;
    // A value with a fraction, which an integer cannot hold exactly. The target is not reset
    // between passes: from the second on, the assignment meets whatever the one before left there.
    source.setValue(2.75);
    for (auto _ : state) {
        target.assign(source);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_AssignDoubleToInt32);

void BM_AssignThroughPointer(benchmark::State &state)
{
    // Declared before p, and so destroyed after it, because p is given the vector's address. The
    // loop watches slots[0] and not p, since the write is meant to land there.
    std::vector<ScriptVariant> slots{int32Value(0)};
    ScriptVariant p;
    p.setPointer(&slots, 0);
    ScriptVariant source = int32Value(9);
    for (auto _ : state) {
        p.assign(source);
        benchmark::DoNotOptimize(slots[0]);
    }
}
BENCHMARK(BM_AssignThroughPointer);

void BM_GetInt32(benchmark::State &state)
{
    ScriptVariant v = int32Value(42);
    for (auto _ : state)
        benchmark::DoNotOptimize(v.toInt32());
}
BENCHMARK(BM_GetInt32);

void BM_GetDoubleAsInt32(benchmark::State &state)
{
    ScriptVariant v;
    // Far beyond the largest 32-bit integer, 2147483647, so this times the out-of-range case and
    // not an ordinary conversion.
    v.setValue(1e12);
    for (auto _ : state)
        benchmark::DoNotOptimize(v.toInt32());
}
BENCHMARK(BM_GetDoubleAsInt32);

void BM_GetThroughPointer(benchmark::State &state)
{
    std::vector<ScriptVariant> slots{int32Value(3)};
    ScriptVariant p;
    p.setPointer(&slots, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.toInt32());
}
BENCHMARK(BM_GetThroughPointer);

void BM_GetTextAsInt32(benchmark::State &state)
{
    ScriptVariant v;
    v.setValue("12345");
    for (auto _ : state)
        benchmark::DoNotOptimize(v.toInt32());
}
BENCHMARK(BM_GetTextAsInt32);

// Floor: 100k 32-bit words swapped to big-endian and copied.
void BM_FloorMemcpyBswap32(benchmark::State &state)
{
    std::vector<std::uint32_t> in(arrayElements);
    for (int i = 0; i < arrayElements; ++i)
        in[i] = static_cast<std::uint32_t>(i);
    std::vector<char> out(arrayElements * 4);
    for (auto _ : state) {
        char *p = out.data();
        for (std::uint32_t w : in) {
            std::uint32_t s = __builtin_bswap32(w);
            // Copying through memcpy lets the word go into a char buffer without alignment or
            // aliasing trouble.
            std::memcpy(p, &s, 4);
            p += 4;
        }
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler assume the buffer is read here; otherwise it could drop stores that
        // the next pass overwrites.
        benchmark::ClobberMemory();
    }
    // The product starts with the 64-bit iteration count, so it does not overflow int over many
    // passes.
    state.SetBytesProcessed(state.iterations() * arrayElements * 4);
}
BENCHMARK(BM_FloorMemcpyBswap32);

void BM_StreamPut32(benchmark::State &state)
{
    // Handed to the stream unchanged, so each registered argument gets a figure of its own. The
    // byte form benchmarks below use mode 7.
    const int mode = static_cast<int>(state.range(0));
    std::vector<char> bytes;
    bytes.reserve(arrayElements * 4);
    for (auto _ : state) {
        // Empties the vector but keeps its capacity, so the 400000 bytes reserved above serve all
        // passes and reallocation stays out of the figure.
        bytes.clear();
        ByteBuffer b(&bytes);
        ByteStream s(&b, mode);
        for (int i = 0; i < arrayElements; ++i)
            s.put32(static_cast<std::uint32_t>(i));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * arrayElements * 4);
}
BENCHMARK(BM_StreamPut32)->Arg(7)->Arg(0)->Arg(2);

void BM_StreamGet32(benchmark::State &state)
{
    const int mode = static_cast<int>(state.range(0));
    // With each byte set to 1, a word is 0x01010101 in either byte order.
    std::vector<char> bytes(arrayElements * 4, 1);
    ByteBuffer b(&bytes);
    ByteStream s(&b, mode);
    for (auto _ : state) {
        // One stream serves all passes; without this the second pass would begin where the first
        // stopped, at the end of the bytes.
        s.rewind();
        // Exists to keep the reads from being optimised away. It wraps around, which is well
        // defined for unsigned integers.
        std::uint32_t sum = 0;
        for (int i = 0; i < arrayElements; ++i)
            sum += s.readU32();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * arrayElements * 4);
}
BENCHMARK(BM_StreamGet32)->Arg(7)->Arg(0)->Arg(2);

void BM_ByteFormWriteArray100k(benchmark::State &state)
{
    ScriptVariant a = bigArray();
    std::vector<char> bytes;
    bytes.reserve(a.byteSize());
    for (auto _ : state) {
        bytes.clear();
        ByteBuffer b(&bytes);
        ByteStream s(&b, 7);
        a.writeToByteStream(s);
        benchmark::DoNotOptimize(bytes.data());
    }
    // The throughput rests on byteSize() and not on the count of bytes written; the read benchmark
    // uses the real buffer size.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(a.byteSize()));
}
BENCHMARK(BM_ByteFormWriteArray100k)->Unit(benchmark::kMicrosecond);

void BM_ByteFormReadArray100k(benchmark::State &state)
{
    ScriptVariant a = bigArray();
    std::vector<char> bytes;
    {
        // The scope ends the writing buffer and stream before a second pair is set on the same
        // vector for reading.
        ByteBuffer b(&bytes);
        ByteStream s(&b, 7);
        a.writeToByteStream(s);
    }
    ByteBuffer b(&bytes);
    ByteStream s(&b, 7);
    for (auto _ : state) {
        s.rewind();
        // A new value each pass, so no read can reuse elements left by the last one; destroying
        // the array is timed too.
        ScriptVariant back;
        benchmark::DoNotOptimize(back.readFromByteStream(s));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ByteFormReadArray100k)->Unit(benchmark::kMicrosecond);

void BM_ByteSizeArray100k(benchmark::State &state)
{
    ScriptVariant a = bigArray();
    for (auto _ : state)
        benchmark::DoNotOptimize(a.byteSize());
}
BENCHMARK(BM_ByteSizeArray100k)->Unit(benchmark::kMicrosecond);

} // namespace
