#pragma once

#include <QObject>
#include <QWidget>

#include <any>
#include <functional>
#include <optional>
#include <vector>

namespace tidemark {

// An ancestor's reading of one key. A child of the ancestor.
class PreferenceReader : public QObject {
    Q_OBJECT
public:
    using Fold = std::function<std::any(const std::vector<const std::any*>& values)>;
    using Equal = std::function<bool(const std::any&, const std::any&)>;

    PreferenceReader(QWidget* ancestor, const void* keyId, Fold fold, Equal equal,
        std::function<void(const std::any&)> onChange);
    ~PreferenceReader() override;

    const void* keyId() const { return m_keyId; }
    // Gathers on the next turn of the loop (once, however often asked before).
    void setNeedsUpdate();
    // Gathers now.
    void updateNow();

    // Every reader there is, in the order they were made.
    static const std::vector<PreferenceReader*>& readers();

private:
    void collect(const QWidget* widget, std::vector<const std::any*>& values) const;

    QWidget* m_ancestor;
    const void* m_keyId;
    Fold m_fold;
    Equal m_equal;
    std::function<void(const std::any&)> m_onChange;
    std::optional<std::any> m_last;
    bool m_pending = false;
};

} // namespace tidemark
