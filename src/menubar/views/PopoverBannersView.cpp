/*
 * Draws the popover's banner strip from the store's state. Each render that sees changed content
 * throws away every row and builds new ones: one BannerRow per sorted notification, then a
 * FailureRow for the kept-unreadable text and one for the failure text. Rows call back into the
 * view, which turns their clicks into store actions. Any state the store publishes afterwards
 * reaches render through the subscription. Every banner row reads the strip's hover flag when it
 * paints and when it picks its text colour.
 */
#include "menubar/views/PopoverBannersView.hpp"

#include "menubar/PopoverBanners.hpp"
#include "menubar/views/PopoverGlyphs.hpp"
#include "menubar/views/PopoverStyle.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "toolkit/Style.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace tidemark {

namespace {

// The banner's close button: a cross in a circle.
class CloseButton final : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(20, 20);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::ArrowCursor);
        const QString label = QString::fromStdString(localized("Navigation", "close_button_label"));
        setAccessibleName(label);
        setToolTip(label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = primaryTextColor(palette());
        // Inset by 2 on each side, the glyph fills 16 by 16 of the 20 by 20 button. It is fully
        // opaque while held down and at 0.8 otherwise.
        paintPopoverGlyph(painter, PopoverGlyph::closeCircle, QRectF(rect()).adjusted(2, 2, -2, -2),
            withOpacity(color, isDown() ? 1.0 : 0.8));
    }
};

// One banner: its text, then its close button, on the accent colour. A click anywhere else
// in it accepts it.
class BannerRow final : public QWidget {
public:
    BannerRow(PopoverBannersView* strip, PopoverNotification notification)
        : QWidget(strip)
        , m_strip(strip)
        , m_notification(notification)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 8, 8, 8);
        layout->setSpacing(8);
        const QString text
            = QString::fromStdString(popoverBannerText(notification, AppInfo::name()));
        m_label = new QLabel(text, this);
        m_label->setWordWrap(true);
        // The label lets mouse events through, so a click on the text reaches the row's
        // mouseReleaseEvent and accepts the banner.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(m_label, 1);
        auto* close = new CloseButton(this);
        layout->addWidget(close, 0, Qt::AlignVCenter);
        // The button takes its own press and release, so clicking it dismisses the banner without
        // also accepting it through the row.
        QObject::connect(close, &QAbstractButton::clicked, this,
            [strip, notification] { strip->dismiss(notification); });
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        // changeEvent only reacts to later font or palette changes, so the first look is applied
        // here.
        applyLook();
    }

    // Its font, and its text's colour on the fill as the banners' highlight stands.
    void applyLook()
    {
        m_label->setFont(popoverFonts(font()).callout);
        const QColor text = bannerTextColor(palette(), m_strip->isHighlighted());
        // Skips a redundant setPalette when a font change or a highlight toggle leaves the colour
        // as it was.
        if (m_label->palette().color(QPalette::WindowText) != text) {
            QPalette own = m_label->palette();
            own.setColor(QPalette::WindowText, text);
            m_label->setPalette(own);
        }
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
            applyLook();
        QWidget::changeEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The highlight is read from the strip on every paint; setHighlighted calls update on each
        // row so the fill follows.
        painter.fillRect(rect(), bannerColor(palette(), m_strip->isHighlighted()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a left release still inside the row accepts it: pressing, dragging out and
        // releasing does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_strip->accept(m_notification);
    }

private:
    PopoverBannersView* m_strip;
    PopoverNotification m_notification;
    QLabel* m_label;
};

// `text` where a path (a word with a "/" in it) may break its line anywhere: it has no spaces,
// and would run past the popover's width, cut, at a large text size.
QString breakableInPaths(const QString& text)
{
    QString out;
    // This is the worst case: a zero width space after every character but a word's last. For
    // example, "a/b" grows to 5 characters, within the 6 reserved.
    out.reserve(text.size() * 2);
    qsizetype wordStart = 0;
    // The loop runs to i == size so the last word, which has no whitespace after it, is still
    // flushed.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text[i].isSpace())
            continue;
        const QStringView word = QStringView(text).mid(wordStart, i - wordStart);
        for (qsizetype k = 0; k < word.size(); ++k) {
            out += word[k];
            // Only words containing '/' get the breaks, one after every character but the last.
            // For example, "/a/b" (4 characters) becomes 7, while "see" is copied unchanged.
            if (k + 1 < word.size() && word.contains(u'/'))
                out += QChar(0x200B); // zero width space
        }
        // The separating whitespace is copied as is; consecutive spaces yield empty words, which
        // add nothing.
        if (i < text.size())
            out += text[i];
        wordStart = i + 1;
    }
    return out;
}

// Something gone wrong (a page asked for in the popover could not be opened, what was typed
// before the last end could not be brought back): its text in the destructive red on a faint
// wash of it, then a close button that lets it go.
class FailureRow final : public QWidget {
public:
    FailureRow(PopoverBannersView* strip, const QString& text, std::function<void()> dismiss)
        : QWidget(strip)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 8, 8, 8);
        layout->setSpacing(8);
        m_label = new QLabel(breakableInPaths(text), this);
        m_label->setWordWrap(true);
        // Plain text stops a path or message containing '<' or '&' from being taken as markup.
        m_label->setTextFormat(Qt::PlainText);
        // It may name a file to open elsewhere: the person can copy its path.
        m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Assistive tools get the text without the inserted zero width spaces.
        m_label->setAccessibleName(text);
        layout->addWidget(m_label, 1);
        auto* close = new CloseButton(this);
        layout->addWidget(close, 0, Qt::AlignVCenter);
        QObject::connect(close, &QAbstractButton::clicked, this, std::move(dismiss));
        setAccessibleName(text);
        applyLook();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
            applyLook();
        QWidget::changeEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), failureBannerColor(palette()));
    }

private:
    void applyLook()
    {
        m_label->setFont(popoverFonts(font()).callout);
        QPalette text = m_label->palette();
        text.setColor(QPalette::WindowText, destructiveColor(palette()));
        m_label->setPalette(text);
    }

    QLabel* m_label;
};

} // namespace

PopoverBannersView::PopoverBannersView(std::shared_ptr<PopoverBannersStore> store, QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Fills the strip from the state at hand right away. render returns early on unchanged
    // content, so being sent the same state again rebuilds nothing.
    render(m_store->state());
    m_subscription = m_store->statePublisher().sink(
        [this](const PopoverNotificationsView::State& state) { render(state); });
}

std::vector<QWidget*> PopoverBannersView::rows() const
{
    return m_rows;
}

void PopoverBannersView::render(const PopoverNotificationsView::State& state)
{
    // Compared in sorted order, so the same notifications arriving in another order rebuild
    // nothing.
    const auto sorted = sortedPopoverBanners(state.notifications);
    if (sorted == m_shown && state.failure == m_shownFailure
        && state.keptUnreadable == m_shownKeptUnreadable)
        return;
    m_shown = sorted;
    m_shownFailure = state.failure;
    m_shownKeptUnreadable = state.keptUnreadable;
    for (QWidget* row : m_rows)
        row->deleteLater();
    m_rows.clear();
    for (PopoverNotification notification : sorted) {
        auto* row = new BannerRow(this, notification);
        m_layout->addWidget(row);
        m_rows.push_back(row);
    }
    // The kept-unreadable row always sits above the failure row.
    const std::pair<const std::optional<std::string>*, std::function<void()>> failures[] = {
        { &state.keptUnreadable, [this] { dismissKeptUnreadable(); } },
        { &state.failure, [this] { dismissFailure(); } },
    };
    for (const auto& [text, dismiss] : failures) {
        if (!*text)
            continue;
        auto* row = new FailureRow(this, QString::fromStdString(**text), dismiss);
        m_layout->addWidget(row);
        m_rows.push_back(row);
    }
    // The strip's height follows its row count; this lets the enclosing layout ask again.
    updateGeometry();
}

void PopoverBannersView::dismissFailure()
{
    m_store->dispatch(PopoverNotificationsView::Action::DismissFailure {});
}

void PopoverBannersView::dismissKeptUnreadable()
{
    m_store->dispatch(PopoverNotificationsView::Action::DismissKeptUnreadable {});
}

void PopoverBannersView::accept(PopoverNotification notification)
{
    m_store->dispatch(PopoverNotificationsView::Action::Accept { notification });
}

void PopoverBannersView::dismiss(PopoverNotification notification)
{
    // Unlike accept, this computes the remaining list from the store's current notifications and
    // sends the whole list.
    m_store->dispatch(PopoverNotificationsView::Action::Notifications {
        dismissingPopoverBanner(m_store->state().notifications, notification) });
}

void PopoverBannersView::setHighlighted(bool highlighted)
{
    // A repeated enter or leave repaints nothing.
    if (highlighted == m_isHighlighted)
        return;
    m_isHighlighted = highlighted;
    for (QWidget* row : m_rows) {
        // Only banner rows take their text colour from the highlight; every row is repainted so
        // banner fills follow it.
        if (auto* banner = dynamic_cast<BannerRow*>(row))
            banner->applyLook();
        row->update();
    }
}

void PopoverBannersView::enterEvent(QEnterEvent* event)
{
    // Hovering anywhere over the strip, its failure rows included, strengthens the banners' fill.
    setHighlighted(true);
    QWidget::enterEvent(event);
}

void PopoverBannersView::leaveEvent(QEvent* event)
{
    setHighlighted(false);
    QWidget::leaveEvent(event);
}

} // namespace tidemark
