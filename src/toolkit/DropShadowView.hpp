#pragma once

#include "toolkit/DropShadow.hpp"

#include <QPointer>
#include <QWidget>

namespace tidemark {

// Drops a shadow under another widget: a sibling placed just beneath `target`, as large as the
// shadow reaches, that follows the target's geometry and visibility. The target's parent owns
// it; a target without a parent gets none.
class DropShadowView final : public QWidget {
    Q_OBJECT
public:
    DropShadowView(QWidget* target, double cornerRadius, const Shadow& shadow);

    const Shadow& shadow() const { return m_shadow; }
    void setShadow(const Shadow& shadow);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<QWidget> m_target;
    double m_cornerRadius;
    Shadow m_shadow;
};

DropShadowView* addDropShadow(QWidget* target, double cornerRadius, const Shadow& shadow);

} // namespace tidemark
