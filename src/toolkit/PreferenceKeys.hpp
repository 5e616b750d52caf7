#pragma once

#include "platform/foundation/Geometry.hpp"
#include "toolkit/PreferenceReader.hpp"
#include "toolkit/PreferenceWriter.hpp"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <optional>
#include <vector>

namespace tidemark {

// Views report values upwards (their frame, their size) to an ancestor that reads them.
// Every view may publish a value under a key; an ancestor that reads the key gets the values
// of its whole subtree folded in tree order (children in their order, each view's own value
// after those of its content) by the key's rule, starting from the key's default. A change is
// gathered on the next turn of the event loop, however many views changed, and the reader hears it
// only when the folded value differs from the last it heard; it always hears the first one.
//
// A key is a type with `Value`, `static Value defaultValue()` and
// `static void reduce(Value& value, const Value& next)`.

// An optional frame: a present next value replaces the one gathered so far; an absent one
// leaves it.
struct FramePreferenceKey {
    using Value = std::optional<Rect>;
    static Value defaultValue() { return std::nullopt; }
    static void reduce(Value& value, const Value& next)
    {
        if (next)
            value = next;
    }
};

// A size: the next value always replaces the one gathered so far.
struct SizePreferenceKey {
    using Value = Size;
    static Value defaultValue() { return {}; }
    static void reduce(Value& value, const Value& next) { value = next; }
};

namespace detail {

template <class Key> const void* preferenceKeyId()
{
    static const char id = 0;
    return &id;
}

} // namespace detail

// Publishes `value` under `Key` for `view` (replacing what the view published before).
template <class Key> PreferenceWriter* setPreference(QWidget* view, typename Key::Value value)
{
    const void* id = detail::preferenceKeyId<Key>();
    for (QObject* child : view->children()) {
        auto* writer = qobject_cast<PreferenceWriter*>(child);
        if (writer && writer->keyId() == id) {
            writer->setAnyValue(std::move(value));
            return writer;
        }
    }
    return new PreferenceWriter(view, id, std::move(value));
}

// Reads `Key` over `ancestor`'s subtree.
template <class Key>
PreferenceReader* onPreferenceChange(
    QWidget* ancestor, std::function<void(const typename Key::Value&)> action)
{
    using Value = typename Key::Value;
    return new PreferenceReader(
        ancestor, detail::preferenceKeyId<Key>(),
        [](const std::vector<const std::any*>& values) {
            Value folded = Key::defaultValue();
            for (const std::any* value : values)
                Key::reduce(folded, std::any_cast<const Value&>(*value));
            return std::any(std::move(folded));
        },
        [](const std::any& a, const std::any& b) {
            return std::any_cast<const Value&>(a) == std::any_cast<const Value&>(b);
        },
        [action = std::move(action)](
            const std::any& value) { action(std::any_cast<const Value&>(value)); });
}

// Publish the modified view's frame under FramePreferenceKey: in its own coordinates
// (its bounds), or in its window's coordinates. Both follow the view's moves and resizes
// (the window frame also those of its ancestors below the window).
PreferenceWriter* applyLocalFrameModifier(QWidget* view);
PreferenceWriter* applyGlobalFrameModifier(QWidget* view);
// Publishes the modified view's size under SizePreferenceKey.
PreferenceWriter* applySizeModifier(QWidget* view);

} // namespace tidemark
