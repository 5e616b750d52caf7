#pragma once

#include "onboarding/views/WhatsNewPictures.hpp"

#include <QWidget>

namespace tidemark {

// A page's picture drawn into a fixed frame centred in the view and moved by an offset; the
// view cuts off whatever lies outside it and never scales the picture down to fit. It shows
// the picture in the appearance of its palette.
class WhatsNewMediaView final : public QWidget {
public:
    explicit WhatsNewMediaView(WhatsNewPicturePage page, QWidget* parent = nullptr);

    // Where the picture is drawn, in the view's coordinates.
    QRectF pictureRect() const;

    QSize sizeHint() const override { return { 0, 0 }; }
    QSize minimumSizeHint() const override { return { 0, 0 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WhatsNewPicturePage m_page;
    WhatsNewPictureFrame m_frame;
};

} // namespace tidemark
