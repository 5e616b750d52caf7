#pragma once

#include "core/Shared.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tidemark {

// An ordered set that is never changed in place: a change makes a new set that shares with
// the old one everything it did not change. Copying a set copies a pointer; two sets that
// share their values compare at once, and two that differ in a few values compare in a walk
// over their nodes rather than their values; inserting or erasing one value makes a handful of
// nodes and copies no other value. Each value is `Shared`: made once, and every set or list
// that holds it holds that one object. Read like a const std::set; changed through its own
// insert, erase and `erase_if`.
//
// A B+ tree: leaves of up to NodeSize values, branches of up to NodeSize children, every node
// but the root at least half full, so that 10,000 values stand three levels deep. Nodes are
// never changed once made and their values are shared with atomic counts, so a set may be
// handed to another thread and read there; a set object itself is written by one thread at a
// time, as any value is.
template <class T, class Compare = std::less<T>, std::size_t NodeSize = 32> class PersistentSet {
    static_assert(NodeSize >= 4 && NodeSize % 2 == 0);
    using Value = Shared<T>;

    struct Node {
        std::size_t size = 0; // the values under it
        std::uint32_t count = 0; // its own values, or children
        bool isLeaf = true;
    };
    using NodePointer = std::shared_ptr<const Node>;
    struct Leaf : Node {
        std::array<Value, NodeSize> values;
    };
    struct Branch : Node {
        std::array<NodePointer, NodeSize> children;
        // The first value under each child, for finding the child a value belongs under.
        std::array<const T*, NodeSize> firsts {};
    };

    // A tree deeper than this would hold more values than memory can.
    static constexpr int maxDepth = 12;

public:
    using key_type = T;
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using key_compare = Compare;
    using value_compare = Compare;
    using reference = const T&;
    using const_reference = const T&;
    using pointer = const T*;
    using const_pointer = const T*;

    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;

        reference operator*() const { return *element(); }
        pointer operator->() const { return &*element(); }
        // The shared value itself, to hold it without copying it.
        const Shared<T>& element() const
        {
            const Frame& leaf = m_frames[m_depth - 1];
            return leafOf(*leaf.node).values[leaf.index];
        }

        const_iterator& operator++()
        {
            Frame& leaf = m_frames[m_depth - 1];
            if (++leaf.index < leaf.node->count)
                return *this;
            int level = m_depth - 2;
            while (level >= 0 && m_frames[level].index + 1 >= m_frames[level].node->count)
                --level;
            if (level < 0)
                return *this; // the end: one past the last value of the last leaf
            ++m_frames[level].index;
            for (int below = level + 1; below < m_depth; ++below)
                m_frames[below] = { childOf(m_frames[below - 1]), 0 };
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        const_iterator& operator--()
        {
            Frame& leaf = m_frames[m_depth - 1];
            if (leaf.index > 0) {
                --leaf.index;
                return *this;
            }
            int level = m_depth - 2;
            while (level >= 0 && m_frames[level].index == 0)
                --level;
            // Before the first value is no place: as with any bidirectional iterator, the
            // caller does not go there.
            --m_frames[level].index;
            for (int below = level + 1; below < m_depth; ++below) {
                const Node* node = childOf(m_frames[below - 1]);
                m_frames[below] = { node, node->count - 1 };
            }
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator before = *this;
            --*this;
            return before;
        }

        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            if (a.m_depth != b.m_depth)
                return false;
            if (a.m_depth == 0)
                return true;
            const Frame& x = a.m_frames[a.m_depth - 1];
            const Frame& y = b.m_frames[b.m_depth - 1];
            return x.node == y.node && x.index == y.index;
        }

    private:
        friend class PersistentSet;
        struct Frame {
            const Node* node = nullptr;
            std::uint32_t index = 0;
        };

        static const Node* childOf(const Frame& frame)
        {
            return branchOf(*frame.node).children[frame.index].get();
        }
        const Node* leaf() const { return m_frames[m_depth - 1].node; }
        bool atLeafStart() const { return m_depth > 0 && m_frames[m_depth - 1].index == 0; }
        // On to the first value after this one's leaf.
        void skipLeaf()
        {
            m_frames[m_depth - 1].index = m_frames[m_depth - 1].node->count - 1;
            ++*this;
        }

        std::array<Frame, maxDepth> m_frames {};
        int m_depth = 0; // 0: the empty set's begin and end
    };
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using reverse_iterator = const_reverse_iterator;

    PersistentSet() = default;
    PersistentSet(std::initializer_list<T> values)
        : PersistentSet(values.begin(), values.end())
    {
    }
    // Copies each value once; of equal values the first is kept, as std::set keeps it.
    template <std::input_iterator It>
    requires std::convertible_to < std::iter_reference_t<It>,
    const T& > PersistentSet(It first, It last)
    {
        std::vector<Value> values;
        for (; first != last; ++first)
            values.emplace_back(T(*first));
        adoptUnsorted(std::move(values));
    }
    // Shares the values of another set's range.
    PersistentSet(const_iterator first, const_iterator last)
    {
        std::vector<Value> values;
        for (; first != last; ++first)
            values.push_back(first.element());
        adoptSorted(std::move(values));
    }
    PersistentSet(const std::set<T, Compare>& values)
    {
        std::vector<Value> shared;
        shared.reserve(values.size());
        for (const T& value : values)
            shared.emplace_back(value);
        adoptSorted(std::move(shared));
    }
    // Moves the values out of `values`, one at a time: they are never held twice.
    PersistentSet(std::set<T, Compare>&& values)
    {
        std::vector<Value> shared;
        shared.reserve(values.size());
        while (!values.empty()) {
            auto node = values.extract(values.begin());
            shared.emplace_back(std::move(node.value()));
        }
        adoptSorted(std::move(shared));
    }

    // The set of these shared values: none of them is copied.
    template <std::input_iterator It>
    requires std::convertible_to < std::iter_reference_t<It>,
    const Shared<T>& > static PersistentSet ofShared(It first, It last)
    {
        PersistentSet set;
        std::vector<Value> values;
        for (; first != last; ++first)
            values.push_back(*first);
        set.adoptUnsorted(std::move(values));
        return set;
    }

    bool empty() const noexcept { return m_root == nullptr; }
    size_type size() const noexcept { return m_root ? m_root->size : 0; }

    const_iterator begin() const
    {
        const_iterator it;
        if (m_root)
            descend(it, 0, m_root.get(), false);
        return it;
    }
    const_iterator end() const
    {
        const_iterator it;
        if (m_root) {
            descend(it, 0, m_root.get(), true);
            ++it.m_frames[it.m_depth - 1].index;
        }
        return it;
    }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // The first value for which `before` is false, `before` being true of every value up to
    // some point and false from there on (as std::partition_point): a lookup by anything
    // the order is made of, such as the first part of the values.
    template <class Before> const_iterator partitionPoint(Before before) const
    {
        const_iterator it;
        if (!m_root)
            return it;
        const Node* node = m_root.get();
        int level = 0;
        while (!node->isLeaf) {
            const Branch& branch = branchOf(*node);
            // The last child whose first value is before the point holds it, or the point is
            // where the next child starts.
            const auto firsts = branch.firsts.begin();
            const auto after = std::partition_point(firsts + 1, firsts + branch.count,
                [&before](const T* first) { return before(*first); });
            const auto index = std::uint32_t(after - firsts - 1);
            it.m_frames[level++] = { node, index };
            node = branch.children[index].get();
        }
        const Leaf& leaf = leafOf(*node);
        const auto values = leaf.values.begin();
        const auto at = std::partition_point(
            values, values + leaf.count, [&before](const Value& value) { return before(*value); });
        it.m_frames[level] = { node, std::uint32_t(at - values) };
        it.m_depth = level + 1;
        if (at == values + leaf.count) {
            // Past this leaf: the next one's first value, or the end.
            it.m_frames[level].index = leaf.count - 1;
            ++it;
        }
        return it;
    }
    const_iterator lower_bound(const T& value) const
    {
        return partitionPoint([this, &value](const T& member) { return m_less(member, value); });
    }
    const_iterator upper_bound(const T& value) const
    {
        return partitionPoint([this, &value](const T& member) { return !m_less(value, member); });
    }
    const_iterator find(const T& value) const
    {
        const auto at = lower_bound(value);
        return at != end() && !m_less(value, *at) ? at : end();
    }
    bool contains(const T& value) const { return find(value) != end(); }
    size_type count(const T& value) const { return contains(value) ? 1 : 0; }

    // Inserting a value that is there already changes nothing (the set still shares what it
    // shared) and copies nothing.
    std::pair<const_iterator, bool> insert(const T& value)
    {
        if (auto at = find(value); at != end())
            return { at, false };
        insertValue(Value(value));
        return { find(value), true };
    }
    std::pair<const_iterator, bool> insert(T&& value)
    {
        if (auto at = find(value); at != end())
            return { at, false };
        Value shared(std::move(value));
        insertValue(shared);
        return { find(*shared), true };
    }
    std::pair<const_iterator, bool> insert(const Shared<T>& value)
    {
        const bool inserted = insertValue(value);
        return { find(*value), inserted };
    }
    // As std::set: the hint is not needed.
    const_iterator insert(const_iterator, const T& value) { return insert(value).first; }
    template <std::input_iterator It>
    requires std::convertible_to < std::iter_reference_t<It>,
    const T& > void insert(It first, It last)
    {
        for (; first != last; ++first)
            insert(*first);
    }
    // Shares the values of another set's range.
    void insert(const_iterator first, const_iterator last)
    {
        for (; first != last; ++first)
            insertValue(first.element());
    }
    // Every value of `other`, shared; when this set is empty, it becomes `other`.
    void insert(const PersistentSet& other)
    {
        if (empty())
            m_root = other.m_root;
        else
            insert(other.begin(), other.end());
    }

    size_type erase(const T& value)
    {
        if (!m_root)
            return 0;
        auto shrunk = erased(*m_root, value, m_less);
        if (!shrunk)
            return 0;
        m_root = std::move(*shrunk);
        while (!m_root->isLeaf && m_root->count == 1)
            m_root = branchOf(*m_root).children[0];
        if (m_root->count == 0)
            m_root = nullptr;
        return 1;
    }
    // Gives the value after the one erased, as std::set does.
    const_iterator erase(const_iterator at)
    {
        std::optional<Value> next;
        if (auto after = std::next(at); after != end())
            next = after.element();
        erase(*at);
        return next ? find(**next) : end();
    }
    void clear() noexcept { m_root = nullptr; }

    // Erases the values `remove` is true of. A set that loses nothing is left as it was,
    // sharing what it shared; one that loses a few makes only the nodes they were in again.
    template <class Predicate> friend size_type erase_if(PersistentSet& set, Predicate remove)
    {
        return set.eraseIf(remove);
    }

    // Whether the two are one set, not merely equal.
    bool isSame(const PersistentSet& other) const noexcept { return m_root == other.m_root; }

    friend bool operator==(const PersistentSet& a, const PersistentSet& b) { return a.equals(b); }

private:
    template <class Predicate> size_type eraseIf(Predicate& remove)
    {
        std::vector<Value> removed;
        const auto last = end();
        for (auto it = begin(); it != last; ++it) {
            if (remove(*it))
                removed.push_back(it.element());
        }
        if (removed.empty())
            return 0;
        if (removed.size() * 8 < size()) {
            for (const Value& value : removed)
                erase(*value);
            return removed.size();
        }
        std::vector<Value> kept;
        kept.reserve(size() - removed.size());
        auto next = removed.begin();
        for (auto it = begin(); it != last; ++it) {
            if (next != removed.end() && it.element().isSame(*next))
                ++next;
            else
                kept.push_back(it.element());
        }
        adoptSorted(std::move(kept));
        return removed.size();
    }

    bool equals(const PersistentSet& b) const
    {
        if (m_root == b.m_root)
            return true;
        if (size() != b.size())
            return false;
        // A leaf the two share holds the same values: it is passed over whole.
        const auto last = end();
        for (auto i = begin(), j = b.begin(); i != last;) {
            if (i.atLeafStart() && j.atLeafStart() && i.leaf() == j.leaf()) {
                i.skipLeaf();
                j.skipLeaf();
                continue;
            }
            if (!i.element().isSame(j.element()) && !(*i == *j))
                return false;
            ++i;
            ++j;
        }
        return true;
    }

    template <class Entry> struct Entries {
        std::array<Entry, 2 * NodeSize> items;
        std::size_t count = 0;

        void add(const Entry& entry) { items[count++] = entry; }
        template <class Range> void add(const Range& range, std::size_t from, std::size_t to)
        {
            for (std::size_t i = from; i < to; ++i)
                add(range[i]);
        }
    };
    // A node that grew, and the new node to its right when it grew too large for one.
    struct Grown {
        NodePointer node;
        NodePointer sibling;
    };

    static const Leaf& leafOf(const Node& node) { return static_cast<const Leaf&>(node); }
    static const Branch& branchOf(const Node& node) { return static_cast<const Branch&>(node); }
    static const T& firstOf(const Node& node)
    {
        return node.isLeaf ? *leafOf(node).values[0] : *branchOf(node).firsts[0];
    }

    static NodePointer make(const Value* values, std::size_t count)
    {
        auto leaf = std::make_shared<Leaf>();
        leaf->isLeaf = true;
        leaf->count = std::uint32_t(count);
        leaf->size = count;
        std::copy(values, values + count, leaf->values.begin());
        return leaf;
    }
    static NodePointer make(const NodePointer* children, std::size_t count)
    {
        auto branch = std::make_shared<Branch>();
        branch->isLeaf = false;
        branch->count = std::uint32_t(count);
        for (std::size_t i = 0; i < count; ++i) {
            branch->children[i] = children[i];
            branch->firsts[i] = &firstOf(*children[i]);
            branch->size += children[i]->size;
        }
        return branch;
    }
    // One node of the entries, or two of half of them each when they are too many for one.
    template <class Entry> static Grown made(const Entries<Entry>& entries)
    {
        if (entries.count <= NodeSize)
            return { make(entries.items.data(), entries.count), nullptr };
        const std::size_t half = entries.count / 2;
        return { make(entries.items.data(), half),
            make(entries.items.data() + half, entries.count - half) };
    }
    // The entries in nodes of about equal counts, each at least half full when there are two
    // or more.
    template <class Entry>
    static std::vector<NodePointer> grouped(const std::vector<Entry>& entries)
    {
        const std::size_t total = entries.size();
        const std::size_t groups = (total + NodeSize - 1) / NodeSize;
        std::vector<NodePointer> nodes;
        nodes.reserve(groups);
        std::size_t at = 0;
        for (std::size_t group = 0; group < groups; ++group) {
            const std::size_t count = (total - at) / (groups - group);
            nodes.push_back(make(entries.data() + at, count));
            at += count;
        }
        return nodes;
    }

    static void descend(const_iterator& it, int level, const Node* node, bool toLast)
    {
        for (;; ++level) {
            const std::uint32_t index = toLast ? node->count - 1 : 0;
            it.m_frames[level] = { node, index };
            if (node->isLeaf)
                break;
            node = branchOf(*node).children[index].get();
        }
        it.m_depth = level + 1;
    }

    // The child of `branch` that `value` belongs under.
    static std::size_t childFor(const Branch& branch, const T& value, const Compare& less)
    {
        const auto firsts = branch.firsts.begin();
        const auto after = std::upper_bound(firsts + 1, firsts + branch.count, &value,
            [&less](const T* v, const T* first) { return less(*v, *first); });
        return std::size_t(after - firsts - 1);
    }

    // `node` with `value` in it; none when it holds an equal value already.
    static std::optional<Grown> inserted(const Node& node, const Value& value, const Compare& less)
    {
        if (node.isLeaf) {
            const Leaf& leaf = leafOf(node);
            const auto values = leaf.values.begin();
            const auto at = std::lower_bound(values, values + leaf.count, value,
                [&less](const Value& a, const Value& b) { return less(*a, *b); });
            if (at != values + leaf.count && !less(*value, **at))
                return std::nullopt;
            const auto index = std::size_t(at - values);
            Entries<Value> entries;
            entries.add(leaf.values, 0, index);
            entries.add(value);
            entries.add(leaf.values, index, leaf.count);
            return made(entries);
        }
        const Branch& branch = branchOf(node);
        const std::size_t index = childFor(branch, *value, less);
        auto grown = inserted(*branch.children[index], value, less);
        if (!grown)
            return std::nullopt;
        Entries<NodePointer> entries;
        entries.add(branch.children, 0, index);
        entries.add(grown->node);
        if (grown->sibling)
            entries.add(grown->sibling);
        entries.add(branch.children, index + 1, branch.count);
        return made(entries);
    }

    // `node` without the value equal to `value`; none when it holds no such value. The node
    // given back may be less than half full: its parent evens it out with a neighbour.
    static std::optional<NodePointer> erased(const Node& node, const T& value, const Compare& less)
    {
        if (node.isLeaf) {
            const Leaf& leaf = leafOf(node);
            const auto values = leaf.values.begin();
            const auto at = std::lower_bound(values, values + leaf.count, value,
                [&less](const Value& a, const T& b) { return less(*a, b); });
            if (at == values + leaf.count || less(value, **at))
                return std::nullopt;
            const auto index = std::size_t(at - values);
            Entries<Value> entries;
            entries.add(leaf.values, 0, index);
            entries.add(leaf.values, index + 1, leaf.count);
            return make(entries.items.data(), entries.count);
        }
        const Branch& branch = branchOf(node);
        const std::size_t index = childFor(branch, value, less);
        auto shrunk = erased(*branch.children[index], value, less);
        if (!shrunk)
            return std::nullopt;
        Entries<NodePointer> entries;
        entries.add(branch.children, 0, branch.count);
        entries.items[index] = std::move(*shrunk);
        if (entries.items[index]->count < NodeSize / 2 && branch.count > 1) {
            // Evened out with a neighbour: the two become one node, or two of half of
            // their entries each.
            const std::size_t left = index + 1 < branch.count ? index : index - 1;
            const Grown pair = evened(*entries.items[left], *entries.items[left + 1]);
            Entries<NodePointer> rebuilt;
            rebuilt.add(entries.items, 0, left);
            rebuilt.add(pair.node);
            if (pair.sibling)
                rebuilt.add(pair.sibling);
            rebuilt.add(entries.items, left + 2, entries.count);
            return make(rebuilt.items.data(), rebuilt.count);
        }
        return make(entries.items.data(), entries.count);
    }
    static Grown evened(const Node& left, const Node& right)
    {
        if (left.isLeaf) {
            Entries<Value> entries;
            entries.add(leafOf(left).values, 0, left.count);
            entries.add(leafOf(right).values, 0, right.count);
            return made(entries);
        }
        Entries<NodePointer> entries;
        entries.add(branchOf(left).children, 0, left.count);
        entries.add(branchOf(right).children, 0, right.count);
        return made(entries);
    }

    bool insertValue(const Value& value)
    {
        if (!m_root) {
            m_root = make(&value, 1);
            return true;
        }
        auto grown = inserted(*m_root, value, m_less);
        if (!grown)
            return false;
        if (grown->sibling) {
            const NodePointer both[] = { grown->node, grown->sibling };
            m_root = make(both, 2);
        } else {
            m_root = std::move(grown->node);
        }
        return true;
    }

    // Builds the tree of values in order, none equal to another.
    void adoptSorted(std::vector<Value> values)
    {
        if (values.empty()) {
            m_root = nullptr;
            return;
        }
        std::vector<NodePointer> level = grouped(values);
        while (level.size() > 1)
            level = grouped(level);
        m_root = std::move(level.front());
    }
    void adoptUnsorted(std::vector<Value> values)
    {
        const Compare& less = m_less;
        std::stable_sort(values.begin(), values.end(),
            [&less](const Value& a, const Value& b) { return less(*a, *b); });
        values.erase(std::unique(values.begin(), values.end(),
                         [&less](const Value& a, const Value& b) { return !less(*a, *b); }),
            values.end());
        adoptSorted(std::move(values));
    }

    NodePointer m_root; // none while empty
    [[no_unique_address]] Compare m_less;
};

} // namespace tidemark
