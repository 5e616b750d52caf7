#include "toolkit/PreferenceWriter.hpp"

#include "toolkit/PreferenceReader.hpp"

namespace tidemark {

PreferenceWriter::PreferenceWriter(QWidget* view, const void* keyId, std::any value)
    : QObject(view)
    , m_view(view)
    , m_keyId(keyId)
    , m_value(std::move(value))
{
    notifyReaders(view, keyId);
}

PreferenceWriter::~PreferenceWriter()
{
    // The view may be going too, so its ancestry is not asked: every reader of the key looks
    // again, and only those whose value changes hear of it.
    for (PreferenceReader* reader : PreferenceReader::readers()) {
        if (reader->keyId() == m_keyId)
            reader->setNeedsUpdate();
    }
}

void PreferenceWriter::setAnyValue(std::any value)
{
    m_value = std::move(value);
    notifyReaders(m_view, m_keyId);
}

void PreferenceWriter::notifyReaders(QWidget* view, const void* keyId)
{
    if (PreferenceReader::readers().empty())
        return;
    for (QWidget* w = view; w; w = w->parentWidget()) {
        for (PreferenceReader* reader : PreferenceReader::readers()) {
            if (reader->keyId() == keyId && reader->parent() == w)
                reader->setNeedsUpdate();
        }
    }
}

} // namespace tidemark
