/*
 * Keeps each native event filter inside a QObject holder that is a child of the running
 * QCoreApplication, so the application's deletion of its children removes and deletes every filter
 * it still holds. Filters installed once per type are found again by scanning the application's
 * children for a holder of that type. InstalledFilter keeps only a QPointer to its holder: once
 * the application has deleted the holder, the pointer reads null, so get returns null and reset
 * deletes nothing.
 */
#include "platform/ui/NativeEventFilters.hpp"

#include <QCoreApplication>

namespace tidemark {

namespace detail {

class InstalledFilterHolder final : public QObject {
public:
    InstalledFilterHolder(QCoreApplication* application,
        std::unique_ptr<QAbstractNativeEventFilter> filter, std::optional<std::type_index> type)
        : QObject(application)
        , m_filter(std::move(filter))
        , m_type(type)
    {
        // Installed as the holder is made, so the filter is installed for exactly as long as the
        // holder lives.
        application->installNativeEventFilter(m_filter.get());
    }

    // The filter's own destructor takes it off the event dispatcher, where one still runs: as
    // the application goes, its dispatcher has stopped before its children are deleted.
    ~InstalledFilterHolder() override = default;

    QAbstractNativeEventFilter* filter() const { return m_filter.get(); }
    const std::optional<std::type_index>& type() const { return m_type; }

private:
    std::unique_ptr<QAbstractNativeEventFilter> m_filter;
    std::optional<std::type_index> m_type;
};

bool hasApplication()
{
    return QCoreApplication::instance() != nullptr;
}

QAbstractNativeEventFilter* applicationFilter(std::type_index type)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    for (QObject* child : application->children()) {
        // Other QObject children of the application are not holders and fail the cast.
        const auto* holder = dynamic_cast<const InstalledFilterHolder*>(child);
        // Holders made without a type (those of InstalledFilter) never match, so a lookup by type
        // never returns them.
        if (holder && holder->type() == type)
            return holder->filter();
    }
    return nullptr;
}

InstalledFilterHolder* installFilter(
    std::unique_ptr<QAbstractNativeEventFilter> filter, std::optional<std::type_index> type)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !filter)
        return nullptr;
    // The application, as parent, owns the holder; on the early return above, `filter` is deleted
    // as the parameter goes out of scope.
    return new InstalledFilterHolder(application, std::move(filter), type);
}

QAbstractNativeEventFilter* filterOf(const InstalledFilterHolder* holder)
{
    return holder ? holder->filter() : nullptr;
}

void remove(InstalledFilterHolder* holder)
{
    delete holder;
}

} // namespace detail

InstalledFilter::InstalledFilter(std::unique_ptr<QAbstractNativeEventFilter> filter)
    : m_holder(detail::installFilter(std::move(filter), std::nullopt))
{
}

InstalledFilter::~InstalledFilter()
{
    reset();
}

// The moved-from handle is left null, so its destructor deletes nothing.
InstalledFilter::InstalledFilter(InstalledFilter&& other) noexcept
    : m_holder(std::exchange(other.m_holder, nullptr))
{
}

InstalledFilter& InstalledFilter::operator=(InstalledFilter&& other) noexcept
{
    if (this != &other) {
        // Our own filter goes first, so assigning over a live handle does not leave it installed.
        reset();
        m_holder = std::exchange(other.m_holder, nullptr);
    }
    return *this;
}

QAbstractNativeEventFilter* InstalledFilter::get() const
{
    return detail::filterOf(static_cast<const detail::InstalledFilterHolder*>(m_holder.data()));
}

void InstalledFilter::reset()
{
    // Deleting a null holder (default-built, moved from, or already deleted by the application)
    // does nothing.
    detail::remove(static_cast<detail::InstalledFilterHolder*>(m_holder.data()));
    m_holder = nullptr;
}

} // namespace tidemark
