#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <memory>
#include <optional>
#include <typeindex>
#include <utility>

// The one way the program installs a native event filter (the X server's events, as Qt reads
// them): the running application owns every filter it is given, and removes and deletes it as
// it goes. Tests make one application after another, each with a connection of its own, and a
// filter left from an earlier one would read the next one's events against the old connection.

namespace tidemark {

namespace detail {

// The child of the application that holds one filter, installed for as long as it lives.
class InstalledFilterHolder;

bool hasApplication();
// The filter of type `type` the running application holds for the whole of its life, if any.
QAbstractNativeEventFilter* applicationFilter(std::type_index type);
// Installs `filter` on the running application under `type` (none: a filter of its own, not
// looked up by type). The holder, or null without an application (then `filter` is deleted).
InstalledFilterHolder* installFilter(
    std::unique_ptr<QAbstractNativeEventFilter> filter, std::optional<std::type_index> type);
QAbstractNativeEventFilter* filterOf(const InstalledFilterHolder* holder);
void remove(InstalledFilterHolder* holder);

} // namespace detail

// The running application's filter of type `Filter`, if it has one: none before the first
// installFilterOnce of that type in this application.
template <class Filter> Filter* installedFilter()
{
    return static_cast<Filter*>(detail::applicationFilter(std::type_index(typeid(Filter))));
}

// The running application's one filter of type `Filter`: the one it has, or else the one
// `make` makes (a std::unique_ptr<Filter>, or null where none can be made, e.g. without the
// server's extension it needs), installed for the rest of the application's life. Null
// without an application, or where `make` made none.
template <class Filter, class Make> Filter* installFilterOnce(Make&& make)
{
    if (Filter* filter = installedFilter<Filter>())
        return filter;
    if (!detail::hasApplication())
        return nullptr;
    std::unique_ptr<Filter> made = std::forward<Make>(make)();
    if (!made)
        return nullptr;
    Filter* filter = made.get();
    return detail::installFilter(std::move(made), std::type_index(typeid(Filter))) ? filter
                                                                                   : nullptr;
}

// A filter that serves something shorter-lived than the application (a window's frames):
// installed on the running application, and removed and deleted when this handle goes or is
// reset, or when the application goes, whichever comes first.
class InstalledFilter {
public:
    InstalledFilter() = default;
    explicit InstalledFilter(std::unique_ptr<QAbstractNativeEventFilter> filter);
    ~InstalledFilter();
    InstalledFilter(InstalledFilter&& other) noexcept;
    InstalledFilter& operator=(InstalledFilter&& other) noexcept;
    InstalledFilter(const InstalledFilter&) = delete;
    InstalledFilter& operator=(const InstalledFilter&) = delete;

    // The filter, while it is installed.
    QAbstractNativeEventFilter* get() const;
    explicit operator bool() const { return get() != nullptr; }
    void reset();

private:
    QPointer<QObject> m_holder;
};

} // namespace tidemark
