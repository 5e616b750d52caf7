#pragma once

#include <QObject>
#include <QWidget>

#include <any>

namespace tidemark {

// One view's value under one key. A child of the view.
class PreferenceWriter : public QObject {
    Q_OBJECT
public:
    PreferenceWriter(QWidget* view, const void* keyId, std::any value);
    ~PreferenceWriter() override;

    QWidget* view() const { return m_view; }
    const void* keyId() const { return m_keyId; }
    const std::any& value() const { return m_value; }
    // Replaces the value and tells the reading ancestors.
    void setAnyValue(std::any value);

    // Tells every reader of `keyId` above `view` that something below it changed.
    static void notifyReaders(QWidget* view, const void* keyId);

private:
    QWidget* m_view;
    const void* m_keyId;
    std::any m_value;
};

} // namespace tidemark
