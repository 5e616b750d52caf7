#pragma once

#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/NativeEventFilters.hpp"

#include <QCoreApplication>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace tidemark {

// Those who follow one kind of event through an application's filter, each under a key of
// its own for as long as its token lives.
template <class Arg> class EventWatchers {
public:
    std::uint64_t add(std::function<void(Arg)> watcher)
    {
        const std::uint64_t key = ++m_next;
        m_watchers.emplace(key, std::move(watcher));
        return key;
    }
    void remove(std::uint64_t key) { m_watchers.erase(key); }
    bool empty() const { return m_watchers.empty(); }
    std::size_t size() const { return m_watchers.size(); }

    // Tells each watcher once, while `stillSo` holds (if given): a watcher may end its own
    // watch, or another's, as it is told.
    void tell(Arg arg, const std::function<bool()>& stillSo = {})
    {
        std::vector<std::uint64_t> keys;
        keys.reserve(m_watchers.size());
        for (const auto& [key, watcher] : m_watchers)
            keys.push_back(key);
        for (const std::uint64_t key : keys) {
            const auto found = m_watchers.find(key);
            if (found == m_watchers.end() || (stillSo && !stillSo()))
                continue;
            const auto watcher = found->second;
            watcher(arg);
        }
    }

private:
    std::uint64_t m_next = 0;
    std::map<std::uint64_t, std::function<void(Arg)>> m_watchers;
};

// The token of watcher `key` of `filter`, the application's filter of its type: it ends the
// watch, unless the filter went with its application before.
template <class Filter> rx::Cancellable watchToken(Filter* filter, std::uint64_t key)
{
    QPointer<QCoreApplication> application = QCoreApplication::instance();
    return rx::Cancellable([filter, key, application] {
        if (application && installedFilter<Filter>() == filter)
            filter->remove(key);
    });
}

} // namespace tidemark
