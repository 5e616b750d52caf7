#include "onboarding/views/WhatsNewPictures.hpp"

#include "menubar/views/PopoverContainerView.hpp"
#include "menubar/views/PopoverListContainerWidget.hpp"
#include "menubar/views/PopoverListView.hpp"
#include "menubar/views/PopoverPanelContent.hpp"
#include "menubar/views/PopoverPreviewPanel.hpp"
#include "menubar/views/PopoverPreviews.hpp"
#include "menubar/views/PopoverStyle.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "reminders/views/SyncSettingsPane.hpp"
#include "reminders/views/SyncSettingsPreviews.hpp"
#include "settings/SettingsWindowView.hpp"
#include "toolkit/AppIconArtwork.hpp"
#include "toolkit/ContinuousCorners.hpp"
#include "toolkit/DropShadow.hpp"
#include "toolkit/FormStyle.hpp"
#include "toolkit/ViewExtensions.hpp"

#include <QImage>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace tidemark {

namespace {

// Each picture is a desktop backdrop with one of the application's own views on it, drawn
// offscreen by the view itself: the popover under its icon in the status bar, and the sync
// pane with the user's reminder lists.

// Every picture is drawn at twice its size, so the window stays sharp on dense screens.
constexpr double pictureScale = 2;

// A backdrop colour as the dark appearance shows it: deeper, as a desktop at night.
QColor inScheme(const QColor& color, ColorScheme scheme)
{
    if (scheme == ColorScheme::light)
        return color;
    QColor dark = color.toHsv();
    dark.setHsvF(dark.hueF(), std::min(1.0f, dark.saturationF() * 1.1f), dark.valueF() * 0.45f,
        dark.alphaF());
    return dark.toRgb();
}

// The sync pane as the settings window shows it at its least width, in the given appearance:
// syncing with the user's task lists, two accounts of them, and the list new reminders go into.
QImage syncPanePicture(ColorScheme scheme)
{
    const std::vector<AnySource> sources = sampleReminderSources(2);
    const AppleRemindersConnectingView::State state { true, *sources.front().lists.begin(),
        sources };
    QWidget form;
    groupedFormStyle(&form);
    form.setPalette(schemePalette(scheme));
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(20, 20, 20, 20); // the window's edge around the pane
    layout->addWidget(makeSyncSettingsPane(AppleRemindersSettingsStore::constant(state), &form));
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.setFixedWidth(int(SettingsContainer::minimumWidth));
    form.show();
    resizeToContent(&form);
    QImage image(form.size() * pictureScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pictureScale);
    image.fill(form.palette().color(QPalette::Window));
    form.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    form.hide();
    return image;
}

// The popover with a few reminders due in the coming hours, in the given appearance, on a
// clock that stands still.
QImage popoverPicture(ColorScheme scheme)
{
    const std::vector<PopoverPreviewReminder> reminders = {
        { "call", "Call the dentist", 25 * 60 },
        { "bread", "Take the bread out", 40 * 60 },
        { "parcel", "Pick up the parcel", 2 * 3600 + 10 * 60 },
        { "plants", "Water the plants", 5 * 3600 },
        { "standup", "Stand-up meeting", -15 * 60 },
    };
    PopoverPreviewPanel panel(popoverPreviewState(reminders, { "bread" }),
        std::make_shared<ManualClock>(popoverPreviewNow()));
    panel.setPalette(schemePalette(scheme));
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    // Drawn at once, without a turn of the event loop (this runs while the page paints): the
    // layouts the showing asked for are laid out now, outer ones first, so the list made as
    // the panel appeared has its width before its rows are laid out.
    if (QLayout* layout = panel.layout())
        layout->activate();
    for (QWidget* child : panel.findChildren<QWidget*>()) {
        if (QLayout* layout = child->layout())
            layout->activate();
    }
    panel.content()->container()->popoverView()->listContainer()->list()->doItemsLayout();
    const QSize size = popoverPanelSize();
    QImage image(size * pictureScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pictureScale);
    image.fill(Qt::transparent);
    panel.content()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    panel.hide();
    return image;
}

void paintTextBar(QPainter& painter, const QRectF& rect, const QColor& color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
}

void paintGlow(QPainter& painter, QPointF centre, double radius, const QColor& color)
{
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, color);
    QColor clear = color;
    clear.setAlpha(0);
    glow.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius, radius);
}

QPicture redesignPicture(ColorScheme scheme)
{
    // The picture is shown centred in its block and cut off at the block's edges, so what it
    // is about stands in its middle: the top of a screen, its edge along the picture's upper
    // part (out of sight in the window at its smallest), the status bar under it, and the
    // popover hanging from its icon a little right of the middle, as the strip stands at the
    // right of a screen.
    const QRectF bounds(0, 0, 1280, 832);
    const double screenTop = 150;
    QPicture picture;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The views in it are drawn at twice their size: smoothed, not sampled, where the window
    // shows them smaller.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(bounds, Qt::IntersectClip); // glows stay inside the picture
    QLinearGradient sky(bounds.topLeft(), bounds.bottomRight());
    sky.setColorAt(0, inScheme(QColor(74, 120, 214), scheme));
    sky.setColorAt(1, inScheme(QColor(148, 104, 214), scheme));
    painter.fillRect(bounds, sky);
    paintGlow(painter, { 1000, 520 }, 420, inScheme(QColor(255, 190, 150, 110), scheme));
    paintGlow(painter, { 320, 700 }, 380, inScheme(QColor(120, 220, 255, 90), scheme));

    // The screen's edge above its picture.
    QLinearGradient edge(QPointF(0, 0), QPointF(0, screenTop));
    edge.setColorAt(0, QColor(24, 25, 28));
    edge.setColorAt(1, QColor(44, 46, 52));
    painter.fillRect(QRectF(0, 0, bounds.width(), screenTop), edge);
    painter.fillRect(QRectF(0, screenTop - 1, bounds.width(), 1), QColor(255, 255, 255, 28));

    // The status bar along the top of the screen, with the icon the popover hangs from.
    const double barTop = screenTop;
    painter.fillRect(QRectF(0, barTop, bounds.width(), 26),
        scheme == ColorScheme::dark ? QColor(0, 0, 0, 110) : QColor(255, 255, 255, 90));
    for (int i = 0; i < 4; ++i)
        paintTextBar(painter, QRectF(232 + i * 64, barTop + 9, 44, 8), QColor(255, 255, 255, 200));
    for (int i = 0; i < 3; ++i)
        paintTextBar(painter, QRectF(896 + i * 40, barTop + 9, 24, 8), QColor(255, 255, 255, 200));
    const QRectF icon(840, barTop + 4, 18, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.drawRoundedRect(icon.adjusted(-5, -1, 5, 1), 5, 5);
    paintAppIcon(painter, icon, Qt::white);

    // The popover, hanging from the icon, as the application draws it.
    const QImage popover = popoverPicture(scheme);
    const QSizeF popoverSize = popover.deviceIndependentSize();
    const QRectF panel(icon.center().x() - popoverSize.width() / 2, barTop + 34,
        popoverSize.width(), popoverSize.height());
    paintDropShadow(painter, panel, 10, Shadow { QColor(0, 0, 0, 70), 24, QPointF(0, 8) });
    painter.drawImage(panel, popover);
    painter.end();
    picture.setBoundingRect(bounds.toRect());
    return picture;
}

QPicture remindersListPicture(ColorScheme scheme)
{
    const QRectF bounds(0, 0, 1504, 1504);
    QPicture picture;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The views in it are drawn at twice their size: smoothed, not sampled, where the window
    // shows them smaller.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(bounds, Qt::IntersectClip); // glows stay inside the picture
    // The backdrop.
    QLinearGradient sky(bounds.topLeft(), bounds.bottomLeft());
    sky.setColorAt(0, inScheme(QColor(28, 58, 120), scheme));
    sky.setColorAt(0.55, inScheme(QColor(200, 92, 110), scheme));
    sky.setColorAt(1, inScheme(QColor(245, 160, 90), scheme));
    painter.fillRect(bounds, sky);
    paintGlow(painter, { 420, 600 }, 520, inScheme(QColor(255, 120, 90, 120), scheme));
    paintGlow(painter, { 1150, 900 }, 560, inScheme(QColor(255, 200, 120, 110), scheme));
    paintGlow(painter, { 760, 380 }, 420, inScheme(QColor(90, 140, 255, 110), scheme));

    // The sync pane with the user's reminder lists, at its own size in the middle, as a
    // window holds it.
    const QImage pane = syncPanePicture(scheme);
    const QSizeF size = pane.deviceIndependentSize();
    const QRectF at(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2,
        size.width(), size.height());
    const double radius = 12;
    paintDropShadow(painter, at, radius, Shadow { QColor(0, 0, 0, 70), 24, QPointF(0, 8) });
    painter.save();
    QPainterPath outline;
    outline.addRoundedRect(at, radius, radius);
    painter.setClipPath(outline, Qt::IntersectClip);
    painter.drawImage(at, pane);
    painter.restore();
    strokeContinuousRoundedRect(painter, at, radius, 1,
        scheme == ColorScheme::dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30));
    painter.end();
    picture.setBoundingRect(bounds.toRect());
    return picture;
}

} // namespace

QPicture whatsNewPicture(WhatsNewPicturePage page, ColorScheme scheme)
{
    // Made once for each appearance: the popover's render is the dearest part of opening the
    // window, and the pictures never change while the program runs.
    static std::map<std::pair<WhatsNewPicturePage, ColorScheme>, QPicture> made;
    const auto key = std::pair { page, scheme };
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    QPicture picture;
    switch (page) {
    case WhatsNewPicturePage::redesign:
        picture = redesignPicture(scheme);
        break;
    case WhatsNewPicturePage::remindersList:
        picture = remindersListPicture(scheme);
        break;
    }
    made.emplace(key, picture);
    return picture;
}

WhatsNewPictureFrame whatsNewPictureFrame(WhatsNewPicturePage page)
{
    switch (page) {
    case WhatsNewPicturePage::redesign:
        return { QSizeF(1280, 832), QPointF(0, 0) };
    case WhatsNewPicturePage::remindersList:
        return { QSizeF(1504, 1504), QPointF(0, 0) };
    }
    return {};
}

} // namespace tidemark
