#include "script/vm/trivialvector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// A record like the loop code's operations: a default that is not all
// zero bits, so that a new record made as bytes would show.
struct Record
{
    std::int32_t a = -1;
    std::uint16_t b = 7;
    double c = 0.5;
};

bool operator==(const Record &x, const Record &y)
{
    return x.a == y.a && x.b == y.b && x.c == y.c;
}

template <class V> std::vector<Record> contents(const V &v)
{
    return std::vector<Record>(v.begin(), v.end());
}

// The same steps on the container and on a std::vector give the same
// records after each step: growth, a push of one of its own records (read
// before the block moves), erasures at the front, middle and back, resizes
// both ways (new records as Record{} makes them), assigns of copies of its
// own record, clear, fit, and copies and moves that leave the source as the
// standard's do.
TEST(TrivialVector, DoesWhatAVectorDoes)
{
    TrivialVector<Record> t;
    std::vector<Record> v;
    int step = 0;
    const auto same = [&](const char *what) {
        ++step;
        ASSERT_EQ(t.size(), v.size()) << what << " at step " << step;
        EXPECT_EQ(contents(t), v) << what << " at step " << step;
        ASSERT_GE(t.capacity(), t.size());
    };
    for (int i = 0; i < 40; ++i) {
        Record &r = t.emplace_back();
        r.a = i;
        v.emplace_back().a = i;
        same("emplace_back");
    }
    for (int i = 0; i < 20; ++i) {
        // The last record pushed while the block is full moves it.
        while (t.size() < t.capacity()) {
            t.emplace_back();
            v.emplace_back();
        }
        t.push_back(t[0]);
        v.push_back(v[0]);
        same("push_back of its own record");
    }
    for (const std::size_t at : {std::size_t(0), std::size_t(17), std::size_t(5)}) {
        EXPECT_EQ(t.erase(t.begin() + at), t.begin() + at);
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(at));
        same("erase");
    }
    t.erase(t.end() - 1);
    v.erase(v.end() - 1);
    same("erase at the back");
    t.pop_back();
    v.pop_back();
    same("pop_back");
    for (const std::size_t n : {std::size_t(10), std::size_t(300), std::size_t(3), std::size_t(3), std::size_t(50)}) {
        t.resize(n);
        v.resize(n);
        same("resize");
    }
    // Copies of one of its own records, read before the block moves: a
    // block fitted first has no room for more.
    for (const std::size_t n : {std::size_t(5), std::size_t(400), std::size_t(2), std::size_t(50)}) {
        t.shrink_to_fit();
        t[1].a = static_cast<std::int32_t>(n);
        v[1].a = static_cast<std::int32_t>(n);
        t.assign(n, t[1]);
        const Record kept = v[1];
        v.assign(n, kept);
        same("assign");
    }
    t.shrink_to_fit();
    same("shrink_to_fit");
    EXPECT_EQ(t.capacity(), t.size());
    t.reserve(200);
    same("reserve");
    EXPECT_EQ(t.capacity(), 200u);

    TrivialVector<Record> copy = t;
    copy[0].a = 1000;
    EXPECT_EQ(contents(t), v) << "the copy shares its records";
    EXPECT_EQ(copy.size(), t.size());
    EXPECT_EQ(copy[0].a, 1000);
    copy = t;
    EXPECT_EQ(contents(copy), v);

    TrivialVector<Record> moved = std::move(copy);
    EXPECT_EQ(contents(moved), v);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.data(), nullptr);
    copy = std::move(moved);
    EXPECT_EQ(contents(copy), v);
    EXPECT_TRUE(moved.empty());

    t.clear();
    v.clear();
    same("clear");
    EXPECT_GE(t.capacity(), 200u) << "clear keeps the room";
    t.shrink_to_fit();
    EXPECT_EQ(t.capacity(), 0u);
    EXPECT_EQ(t.data(), nullptr);
    t.emplace_back().a = 3;
    v.emplace_back().a = 3;
    same("emplace_back after all was given back");
}

} // namespace
