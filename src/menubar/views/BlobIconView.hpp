#pragma once

#include "menubar/views/AnimatedBlobIcon.hpp"

#include <QWidget>

namespace tidemark {

// A blob icon on its own, 16 × 16, tinted with the text colour (the accent when active).
class BlobIconView final : public QWidget {
    Q_OBJECT
public:
    explicit BlobIconView(QWidget* parent = nullptr);

    AnimatedBlobIcon& icon() { return m_icon; }
    QSize sizeHint() const override { return { 16, 16 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimatedBlobIcon m_icon;
};

} // namespace tidemark
