/*
 * Keeps one process-wide list of readers and gathers a key's values on request. setNeedsUpdate
 * queues at most one updateNow per loop turn. updateNow walks the ancestor's widget subtree depth
 * first, collecting matching writers' values. It folds them with the key's rule and calls onChange
 * only when the result differs from the last one delivered.
 */
#include "toolkit/PreferenceReader.hpp"

#include "toolkit/PreferenceWriter.hpp"

#include <algorithm>

namespace tidemark {

namespace {

std::vector<PreferenceReader*>& allReaders()
{
    static std::vector<PreferenceReader*> all;
    return all;
}

} // namespace

const std::vector<PreferenceReader*>& PreferenceReader::readers()
{
    return allReaders();
}

PreferenceReader::PreferenceReader(QWidget* ancestor, const void* keyId, Fold fold, Equal equal,
    std::function<void(const std::any&)> onChange)
    : QObject(ancestor)
    , m_ancestor(ancestor)
    , m_keyId(keyId)
    , m_fold(std::move(fold))
    , m_equal(std::move(equal))
    , m_onChange(std::move(onChange))
{
    allReaders().push_back(this);
    setNeedsUpdate();
}

PreferenceReader::~PreferenceReader()
{
    // Removing the reader here keeps writers, which search this list, from reaching a destroyed
    // reader.
    std::erase(allReaders(), this);
}

void PreferenceReader::setNeedsUpdate()
{
    // Many notifications in one turn collapse into a single queued gather.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &PreferenceReader::updateNow, Qt::QueuedConnection);
}

void PreferenceReader::collect(const QWidget* widget, std::vector<const std::any*>& values) const
{
    const auto& children = widget->children();
    for (const QObject* child : children) {
        if (child->isWidgetType())
            collect(static_cast<const QWidget*>(child), values);
    }
    // A view's own value comes after its content's, as a modifier wraps its content.
    for (const QObject* child : children) {
        const auto* writer = qobject_cast<const PreferenceWriter*>(child);
        // Pointers to the writers' values are kept, not copies; they are only used within the same
        // updateNow.
        if (writer && writer->keyId() == m_keyId)
            values.push_back(&writer->value());
    }
}

void PreferenceReader::updateNow()
{
    // The flag is cleared before gathering, so a change made inside onChange queues a fresh
    // gather.
    m_pending = false;
    std::vector<const std::any*> values;
    collect(m_ancestor, values);
    std::any folded = m_fold(values);
    // m_last is empty until the first gather, so the first folded value is always delivered.
    if (m_last && m_equal(*m_last, folded))
        return;
    m_last = folded;
    if (m_onChange)
        m_onChange(folded);
}

} // namespace tidemark
