#pragma once

#include "toolkit/Style.hpp"

#include <QLabel>

namespace tidemark {

// A text in the secondary colour (the text colour at reduced opacity), its font `scale` times
// the surrounding one; both follow the surroundings.
class SecondaryLabel final : public QLabel {
public:
    explicit SecondaryLabel(
        const QString& text = {}, double scale = textScale::callout, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void follow();

    double m_scale;
    bool m_following = false;
};

} // namespace tidemark
