/*
 * Keeps one animated frame per string id, which sources publish into and followers subscribe to.
 * Entries are made on first publish or follow and kept in state held behind a shared pointer. The
 * first publish jumps, and later ones animate under the current transaction's animation.
 */
#include "platform/ui/MatchedGeometryNamespace.hpp"

namespace tidemark {

struct MatchedGeometryNamespace::Entry {
    explicit Entry(FrameClock* clock)
        : frame(Rect {}, clock)
    {
    }
    // Starts at an empty Rect that nobody sees, because frame() and follow() wait for
    // everPublished.
    Animated<Rect> frame;
    bool everPublished = false;
    bool hasSource = false;
};

struct MatchedGeometryNamespace::State {
    FrameClock* clock;
    std::map<std::string, std::unique_ptr<Entry>> entries;
};

MatchedGeometryNamespace::MatchedGeometryNamespace(FrameClock* clock)
    : m_state(std::make_shared<State>(State { clock, {} }))
{
}

MatchedGeometryNamespace::Entry& MatchedGeometryNamespace::entry(const std::string& id)
{
    auto found = m_state->entries.find(id);
    if (found == m_state->entries.end())
        found = m_state->entries.emplace(id, std::make_unique<Entry>(m_state->clock)).first;
    return *found->second;
}

void MatchedGeometryNamespace::publish(const std::string& id, const Rect& frame)
{
    publish(id, frame, currentTransaction().animation);
}

void MatchedGeometryNamespace::publish(
    const std::string& id, const Rect& frame, const std::optional<Animation>& animation)
{
    Entry& e = entry(id);
    e.hasSource = true;
    // The first frame jumps, since animating from the empty starting Rect would slide the widget
    // in from there.
    if (!e.everPublished) {
        e.everPublished = true;
        e.frame.jump(frame);
        return;
    }
    e.frame.setTarget(frame, animation);
}

void MatchedGeometryNamespace::withdraw(const std::string& id)
{
    const auto found = m_state->entries.find(id);
    // The last frame stays, so followers keep it and a later publish animates from it.
    if (found != m_state->entries.end())
        found->second->hasSource = false;
}

bool MatchedGeometryNamespace::hasSource(const std::string& id) const
{
    const auto found = m_state->entries.find(id);
    return found != m_state->entries.end() && found->second->hasSource;
}

std::optional<Rect> MatchedGeometryNamespace::frame(const std::string& id) const
{
    const auto found = m_state->entries.find(id);
    if (found == m_state->entries.end() || !found->second->everPublished)
        return std::nullopt;
    return found->second->frame.value();
}

rx::Cancellable MatchedGeometryNamespace::follow(
    const std::string& id, std::function<void(const Rect&)> onFrame)
{
    Entry& e = entry(id);
    if (e.everPublished)
        onFrame(e.frame.value());
    return e.frame.onFrame(std::move(onFrame));
}

} // namespace tidemark
