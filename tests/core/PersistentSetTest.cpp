/*
 * Checks a persistent ordered set against std::set and pins down how much of it is shared rather
 * than copied. A randomized run applies insertions, erasures and filters, compares every read path
 * after each step, and re-reads earlier versions at the end. Counted and Watched order and compare
 * only by key, and their static counters expose copies and equality checks. The remaining tests
 * cover construction, equivalent values, changes that change nothing, prefix lookup and handing
 * out shared elements, and a last one covers SharedList's replacing.
 */
#include "core/PersistentSet.hpp"
#include "core/Shared.hpp"
#include "support/CopyCounter.hpp"

#include <gmock/gmock.h>

#include <random>
#include <set>
#include <string>
#include <vector>

using namespace tidemark;
using testing::ElementsAre;

namespace {

// A value ordered by its key that counts the copies made of it.
struct Counted {
    int key = 0;
    // Copies of a Counted are seen through this member, whose static CopyCounter::copies the tests
    // reset and read.
    test::CopyCounter counter;

    // Equality and order look only at key, so the counter never affects where a value sits or
    // whether two compare equal.
    friend bool operator==(const Counted& a, const Counted& b) { return a.key == b.key; }
    friend bool operator<(const Counted& a, const Counted& b) { return a.key < b.key; }
};

// A value ordered by its key that counts how often it is compared for equality.
struct Watched {
    int key = 0;
    // One count shared by every Watched; tests reset it to zero just before the comparisons they
    // measure.
    inline static int comparisons = 0;
    friend bool operator==(const Watched& a, const Watched& b)
    {
        ++comparisons;
        return a.key == b.key;
    }
    friend bool operator<(const Watched& a, const Watched& b) { return a.key < b.key; }
};

// Keys ascend, so hinting at end() puts each value at the back; the counters are default-made.
std::set<Counted> countedUpTo(int count)
{
    std::set<Counted> values;
    for (int key = 0; key < count; ++key)
        values.insert(values.end(), Counted { key, {} });
    return values;
}

// Every way of reading the set gives what the std::set beside it holds.
template <class Set> void expectSameAs(const Set& set, const std::set<int>& expected)
{
    ASSERT_EQ(set.size(), expected.size());
    ASSERT_EQ(set.empty(), expected.empty());
    // Forward and reverse iteration are both checked, so both iterator directions must walk the
    // same order.
    ASSERT_TRUE(std::equal(set.begin(), set.end(), expected.begin(), expected.end()));
    ASSERT_TRUE(std::equal(set.rbegin(), set.rend(), expected.rbegin(), expected.rend()));
    // Probes are -1, 6, 13 … 258, which reach below the smallest possible value (0) and past the
    // largest (255), so end() results from lower_bound and upper_bound are exercised.
    for (int probe = -1; probe <= 260; probe += 7) {
        const auto lower = set.lower_bound(probe);
        const auto expectedLower = expected.lower_bound(probe);
        // Dereference only when std::set found something; otherwise both must be at end.
        ASSERT_EQ(lower == set.end(), expectedLower == expected.end()) << probe;
        if (expectedLower != expected.end()) {
            ASSERT_EQ(*lower, *expectedLower) << probe;
        }
        ASSERT_EQ(set.contains(probe), expected.contains(probe)) << probe;
        const auto upper = set.upper_bound(probe);
        // upper_bound is checked by its position from begin, which also covers the end case.
        ASSERT_EQ(std::distance(set.begin(), upper),
            std::distance(expected.begin(), expected.upper_bound(probe)))
            << probe;
    }
}

// Random insertions, erasures and filters, with nodes of four so that a few hundred values
// split and merge nodes on every level; each step is checked against a std::set, and every
// earlier version must still read as it did when it was made.
template <std::size_t NodeSize> void followsStdSet(unsigned seed)
{
    using Set = PersistentSet<int, std::less<int>, NodeSize>;
    // A fixed seed makes each run, and any failing step, reproducible.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, 255);
    // Operation 0 filters (1 in 10), 1 to 3 erase by value (3 in 10), 4 erases by iterator (1 in
    // 10), and 5 to 9 insert (half), so the set grows while still shrinking often.
    std::uniform_int_distribution<int> operation(0, 9);
    Set set;
    std::set<int> expected;
    std::vector<std::pair<Set, std::set<int>>> versions;
    for (int step = 0; step < 1500; ++step) {
        const int v = value(random);
        switch (operation(random)) {
        case 0: // a filter that takes most values, or none
        {
            // every is 1 to 3, so the filter removes all values, every second or every third; none
            // is true for one value in four and makes the predicate always false.
            const int every = 1 + value(random) % 3;
            const bool none = value(random) % 4 == 0;
            auto remove = [&](int x) { return !none && x % every == 0; };
            // The free erase_if must return the number removed, matching std::erase_if on the same
            // predicate.
            const auto taken = erase_if(set, remove);
            ASSERT_EQ(taken, std::erase_if(expected, remove)) << step;
            break;
        }
        case 1:
        case 2:
        case 3: {
            const auto erased = set.erase(v);
            ASSERT_EQ(erased, expected.erase(v)) << step;
            break;
        }
        case 4: {
            const auto at = set.find(v);
            if (at != set.end()) {
                // erase by iterator returns the element after the erased one; expectedNext is
                // taken before the std::set erase, and it stays valid because it points at a
                // different element.
                const auto next = set.erase(at);
                const auto expectedNext = expected.upper_bound(v);
                expected.erase(v);
                ASSERT_EQ(next == set.end(), expectedNext == expected.end()) << step;
                if (next != set.end()) {
                    ASSERT_EQ(*next, *expectedNext) << step;
                }
            }
            break;
        }
        default: {
            const auto [at, inserted] = set.insert(v);
            ASSERT_EQ(inserted, expected.insert(v).second) << step;
            // Whether inserted or already present, the returned iterator must point at v.
            ASSERT_EQ(*at, v) << step;
        }
        }
        expectSameAs(set, expected);
        // Steps 0, 50, … 1450 keep 30 copies, each paired with the std::set it should still equal
        // after all later changes.
        if (step % 50 == 0)
            versions.emplace_back(set, expected);
    }
    for (const auto& [version, values] : versions)
        expectSameAs(version, values);
}

TEST(PersistentSet, FollowsStdSetThroughEveryChangeAndKeepsEveryVersion)
{
    // Nodes of four with three seeds, then nodes of 32 once.
    for (unsigned seed : { 1u, 2u, 3u })
        followsStdSet<4>(seed);
    followsStdSet<32>(4);
}

TEST(PersistentSet, ReadsWhatItIsMadeFrom)
{
    struct Case {
        const char* what;
        PersistentSet<int> set;
        std::vector<int> values;
    };
    const std::vector<int> unsorted { 5, 3, 5, 1, 3 };
    const std::set<int> ordered { 9, 2, 4 };
    const PersistentSet<int> other { 1, 2, 3, 4 };
    // The last case starts at find(2) in {1,2,3,4}, so it must yield 2, 3, 4.
    const Case cases[] = {
        { "nothing", {}, {} },
        { "a list, repeats left out", { 5, 3, 5, 1, 3 }, { 1, 3, 5 } },
        { "a range", PersistentSet<int>(unsorted.begin(), unsorted.end()), { 1, 3, 5 } },
        { "a std::set", ordered, { 2, 4, 9 } },
        { "part of another set", PersistentSet<int>(other.find(2), other.end()), { 2, 3, 4 } },
    };
    for (const auto& c : cases)
        EXPECT_TRUE(std::equal(c.set.begin(), c.set.end(), c.values.begin(), c.values.end()))
            << c.what;
}

// Of values equal under the order, the first is kept, as std::set keeps it.
TEST(PersistentSet, KeepsTheFirstOfEqualValues)
{
    // Only first is compared, so {1,'a'} and {1,'c'} are equivalent; std::equal compares whole
    // pairs, so keeping {1,'c'} would fail.
    struct ByKey {
        bool operator()(const std::pair<int, char>& a, const std::pair<int, char>& b) const
        {
            return a.first < b.first;
        }
    };
    const std::vector<std::pair<int, char>> values { { 1, 'a' }, { 2, 'b' }, { 1, 'c' } };
    const PersistentSet<std::pair<int, char>, ByKey> set(values.begin(), values.end());
    const std::set<std::pair<int, char>, ByKey> expected(values.begin(), values.end());
    EXPECT_TRUE(std::equal(set.begin(), set.end(), expected.begin(), expected.end()));
}

TEST(PersistentSet, ChangingOneValueOfTenThousandCopiesNoOther)
{
    using test::CopyCounter;
    CopyCounter::copies = 0;
    // The std::set is a temporary, so its values can be moved in without a copy.
    PersistentSet<Counted> set(countedUpTo(10000));
    EXPECT_EQ(CopyCounter::copies, 0) << "the values of a std::set are moved in";

    // before shares all values with set; the changes below make new values from temporaries, and
    // copying a set must copy no value.
    const PersistentSet<Counted> before = set;
    set.erase(Counted { 5000, {} });
    set.insert(Counted { 5000, {} });
    set.insert(Counted { 20000, {} });
    const auto copy = set;
    EXPECT_EQ(CopyCounter::copies, 0);
    // 10000 values, 5000 taken out and put back, plus 20000: 10001.
    EXPECT_EQ(set.size(), 10001u);
    EXPECT_FALSE(set == before);
    EXPECT_EQ(copy, set);
}

// Two sets that share their values compare without looking at them; one that took part of
// its values from the other compares equal to it.
TEST(PersistentSet, ComparesSharedValuesByIdentity)
{
    std::vector<Watched> values;
    for (int key = 0; key < 1000; ++key)
        values.push_back({ key });
    // Built from the vector, so these values are copies the other sets below share.
    const PersistentSet<Watched> set(values.begin(), values.end());
    PersistentSet<Watched> changed = set;
    changed.erase(Watched { 500 });
    // Erasing and re-inserting 500 leaves a new 500 value while every other value stays shared
    // with set.
    changed.insert(Watched { 500 });

    Watched::comparisons = 0;
    // A set compared with a copy of itself must make no equality comparisons at all.
    EXPECT_EQ(set, PersistentSet<Watched>(set));
    EXPECT_EQ(changed, set);
    EXPECT_EQ(Watched::comparisons, 1) << "only the value made again is compared";
    // A set built afresh shares nothing, so it is compared value by value; this runs after the
    // count is checked.
    EXPECT_EQ(PersistentSet<Watched>(values.begin(), values.end()), set) << "equal, not shared";
}

TEST(PersistentSet, AChangeThatChangesNothingKeepsTheSetAsItWas)
{
    const PersistentSet<int> set { 1, 2, 3 };
    PersistentSet<int> same = set;
    EXPECT_FALSE(same.insert(2).second);
    EXPECT_EQ(same.erase(7), 0u);
    EXPECT_EQ(erase_if(same, [](int v) { return v > 10; }), 0u);
    // isSame holds only if no change above replaced any part of the set.
    EXPECT_TRUE(same.isSame(set));

    PersistentSet<int> empty;
    empty.insert(set);
    // Inserting a whole set into an empty one adopts it, so the two are the same, not merely
    // equal.
    EXPECT_TRUE(empty.isSame(set)) << "an empty set takes the other whole";
}

TEST(PersistentSet, FindsByAnyPartOfTheOrder)
{
    const PersistentSet<std::pair<std::string, int>> set {
        { "a", 2 },
        { "b", 1 },
        { "b", 7 },
        { "c", 0 },
    };
    auto firstWithKey = [&set](const std::string& key) {
        // The predicate holds for a prefix of the order; partitionPoint returns the first element
        // where it fails: for "bb" that is ("c", 0), and for "d" no element fails, giving end().
        return set.partitionPoint([&key](const auto& v) { return v.first < key; });
    };
    EXPECT_EQ(*firstWithKey("b"), (std::pair<std::string, int>("b", 1)));
    EXPECT_EQ(*firstWithKey("bb"), (std::pair<std::string, int>("c", 0)));
    EXPECT_EQ(firstWithKey("d"), set.end());
}

TEST(PersistentSet, HandsOutItsValuesWithoutCopyingThem)
{
    const PersistentSet<std::string> set { "a", "b" };
    // element() hands out the stored string itself, so its address equals the one the iterator
    // yields.
    const Shared<std::string> element = set.begin().element();
    EXPECT_EQ(&*element, &*set.begin());

    PersistentSet<std::string> other;
    other.insert(element);
    EXPECT_EQ(&*other.begin(), &*set.begin());
    // ofShared builds a set from a range of Shared elements and keeps the same objects.
    const auto built = PersistentSet<std::string>::ofShared(&element, &element + 1);
    EXPECT_EQ(&*built.begin(), &*set.begin());
}

TEST(SharedList, ReplacingOneValueSharesEveryOther)
{
    const SharedList<std::string> list { "a", "b", "c" };
    // replacing returns a new list and leaves list unchanged; the untouched elements keep their
    // addresses.
    const SharedList<std::string> changed = list.replacing(1, std::string("B"));
    EXPECT_THAT(changed, ElementsAre("a", "B", "c"));
    EXPECT_THAT(list, ElementsAre("a", "b", "c"));
    EXPECT_EQ(&changed[0], &list[0]);
    EXPECT_EQ(&changed[2], &list[2]);
    EXPECT_NE(changed, list);
    // Putting list's own element 1 back makes the lists equal again.
    EXPECT_EQ(changed.replacing(1, list.element(1)), list);
    EXPECT_EQ(list, (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_TRUE(SharedList<std::string>().empty());
}

} // namespace
