#pragma once

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace tidemark {

// A value on the heap that is never changed once made, shared by everything that holds it:
// copying one copies a pointer, and the value may be read on any thread. Two compare by
// value, at once when they are the same object.
template <class T> class Shared {
public:
    // Holds nothing: only a place to put a shared value into (a slot of an array). Reading it
    // is an error.
    Shared() = default;
    Shared(const T& value)
        : m_value(std::make_shared<const T>(value))
    {
    }
    Shared(T&& value)
        : m_value(std::make_shared<const T>(std::move(value)))
    {
    }
    // Takes over a value already shared; `value` must not be null.
    explicit Shared(std::shared_ptr<const T> value) noexcept
        : m_value(std::move(value))
    {
    }

    const T& operator*() const noexcept { return *m_value; }
    const T* operator->() const noexcept { return m_value.get(); }
    const T& get() const noexcept { return *m_value; }
    const std::shared_ptr<const T>& pointer() const noexcept { return m_value; }

    // Whether the two are one object, not merely equal.
    bool isSame(const Shared& other) const noexcept { return m_value == other.m_value; }

    friend bool operator==(const Shared& a, const Shared& b)
    {
        return a.m_value == b.m_value || *a.m_value == *b.m_value;
    }
    friend bool operator==(const Shared& a, const T& b) { return *a.m_value == b; }
    friend auto operator<=>(const Shared& a, const Shared& b) requires std::three_way_comparable<T>
    {
        using Ordering = std::compare_three_way_result_t<T>;
        return a.m_value == b.m_value ? Ordering::equivalent : *a.m_value <=> *b.m_value;
    }

private:
    std::shared_ptr<const T> m_value;
};

// A list that is never changed once made, of values that are never changed either: copying
// the list copies a pointer, and a list made from another by changing one value shares every
// other value with it. Read like a const std::vector<T>; two compare by value, at once where
// they share the list or a value.
template <class T> class SharedList {
    using Elements = std::vector<Shared<T>>;

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const T&;
    using const_reference = const T&;
    using pointer = const T*;
    using const_pointer = const T*;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        explicit const_iterator(typename Elements::const_iterator at)
            : m_at(at)
        {
        }

        reference operator*() const { return **m_at; }
        pointer operator->() const { return &**m_at; }
        reference operator[](difference_type n) const { return *m_at[n]; }
        // The shared value itself.
        const Shared<T>& element() const { return *m_at; }

        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator& operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator& operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return a.m_at - b.m_at;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;
        friend auto operator<=>(const const_iterator&, const const_iterator&) = default;

    private:
        typename Elements::const_iterator m_at;
    };
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using reverse_iterator = const_reverse_iterator;

    SharedList() = default;
    SharedList(std::initializer_list<T> values)
        : SharedList(values.begin(), values.end())
    {
    }
    // Copies each value once, into a shared one.
    template <std::input_iterator It>
    requires std::convertible_to < std::iter_reference_t<It>,
    const T& > SharedList(It first, It last)
    {
        Elements elements;
        for (; first != last; ++first)
            elements.emplace_back(T(*first));
        adopt(std::move(elements));
    }
    SharedList(const std::vector<T>& values)
        : SharedList(values.begin(), values.end())
    {
    }
    // Shares the values given.
    explicit SharedList(Elements elements) { adopt(std::move(elements)); }

    size_type size() const noexcept { return m_elements ? m_elements->size() : 0; }
    bool empty() const noexcept { return size() == 0; }
    const_iterator begin() const noexcept { return const_iterator(elements().begin()); }
    const_iterator end() const noexcept { return const_iterator(elements().end()); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
    const T& operator[](size_type index) const { return *elements()[index]; }
    const T& front() const { return *elements().front(); }
    const T& back() const { return *elements().back(); }

    // The shared values, to make another list of some of them.
    const Elements& elements() const noexcept { return m_elements ? *m_elements : noElements(); }
    const Shared<T>& element(size_type index) const { return elements()[index]; }

    // The same list with the value at `index` replaced; every other value is shared.
    SharedList replacing(size_type index, Shared<T> value) const
    {
        Elements elements = this->elements();
        elements[index] = std::move(value);
        return SharedList(std::move(elements));
    }

    // Whether the two are one list, not merely equal.
    bool isSame(const SharedList& other) const noexcept { return m_elements == other.m_elements; }

    friend bool operator==(const SharedList& a, const SharedList& b)
    {
        return a.m_elements == b.m_elements || a.elements() == b.elements();
    }
    friend bool operator==(const SharedList& a, const std::vector<T>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static const Elements& noElements()
    {
        static const Elements none;
        return none;
    }
    void adopt(Elements elements)
    {
        if (!elements.empty())
            m_elements = std::make_shared<const Elements>(std::move(elements));
    }

    std::shared_ptr<const Elements> m_elements; // none while empty
};

} // namespace tidemark
