#pragma once

#include <QObject>

class QWidget;

namespace tidemark {

// Puts the grouped form style into force on a view's subtree where the newer facility is
// allowed (running system and preview version), and leaves the subtree alone otherwise. It
// looks again whenever the view's environment or ancestry changes. A child of the view.
class FormStyleGroupedModifier final : public QObject {
    Q_OBJECT
public:
    explicit FormStyleGroupedModifier(QWidget* view);

    bool isGrouped() const { return m_grouped; }

private:
    void update();

    QWidget* m_view;
    bool m_grouped = false;
};

} // namespace tidemark
