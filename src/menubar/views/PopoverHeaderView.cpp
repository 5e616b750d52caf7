#include "menubar/views/PopoverHeaderView.hpp"

#include "menubar/views/PopoverEnvironment.hpp"
#include "menubar/views/PopoverGlyphs.hpp"
#include "menubar/views/PopoverStyle.hpp"
#include "menubar/views/PopoverToolbarViewModelBridge.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "toolkit/ContinuousCorners.hpp"

#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include <functional>
#include <utility>

namespace tidemark {

namespace {

QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

// A header button that opens its menu at a press and shows one glyph, drawn in the palette's
// text colour, over a faint plate while hovered, pressed or open. Its menu is made by
// `makeMenu` when first wanted: the first press (by the mouse, the keyboard or an assistive
// tool, all of which press the button) opens it as soon as it is made.
class GlyphMenuButton final : public QToolButton {
public:
    GlyphMenuButton(PopoverGlyph glyph, std::function<QMenu*()> makeMenu, QWidget* parent)
        : QToolButton(parent)
        , m_glyph(glyph)
        , m_makeMenu(std::move(makeMenu))
    {
        setPopupMode(QToolButton::InstantPopup);
        setAutoRaise(true);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(28, 24);
        setCursor(Qt::ArrowCursor);
        // The button's own answer to a press comes first and finds no menu yet.
        connect(this, &QAbstractButton::pressed, this, [this] {
            if (!menu()) {
                ensureMenu();
                showMenu();
            }
        });
    }

    QMenu* ensureMenu()
    {
        if (!menu() && m_makeMenu)
            setMenu(m_makeMenu());
        return menu();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool open = isDown() || (menu() && menu()->isVisible());
        const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (open || underMouse())
            fillContinuousRoundedRect(
                painter, bounds, 5, withOpacity(primaryTextColor(palette()), open ? 0.16 : 0.08));
        if (hasFocus() && m_keyboardFocus) {
            QPen pen(accentColor(palette()), 2);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(continuousRoundedRect(bounds.adjusted(1, 1, -1, -1), 4));
        }
        const double side = 14;
        const QRectF glyph(
            bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
        const QColor color = isEnabled() ? primaryTextColor(palette())
                                         : withOpacity(primaryTextColor(palette()), 0.35);
        paintPopoverGlyph(painter, m_glyph, glyph, withOpacity(color, 0.85));
    }
    void focusInEvent(QFocusEvent* event) override
    {
        // The ring shows where the keyboard went by Tab, not where the window put it.
        m_keyboardFocus
            = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QToolButton::focusInEvent(event);
    }
    void enterEvent(QEnterEvent* event) override
    {
        QToolButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QToolButton::leaveEvent(event);
        update();
    }

private:
    PopoverGlyph m_glyph;
    std::function<QMenu*()> m_makeMenu;
    bool m_keyboardFocus = false;
};

} // namespace

PopoverHeaderView::PopoverHeaderView(PopoverToolbarViewModelBridge* bridge, QWidget* parent)
    : QWidget(parent)
    , m_bridge(bridge)
{
    setFixedHeight(popoverMetrics::headerHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 6, 4);
    layout->setSpacing(2);

    m_title = new QLabel(qText(AppInfo::name()), this);
    m_title->setAccessibleName(qText(AppInfo::name()));
    layout->addWidget(m_title);
    layout->addStretch(1);

    const QString actionLabel = qText(localized("MainMenu", "action_menu_label"));
    m_actionButton = new GlyphMenuButton(
        PopoverGlyph::ellipsis, [this] { return makeActionMenu(); }, this);
    m_actionButton->setAccessibleName(actionLabel);
    m_actionButton->setToolTip(qText(localized("MainMenu", "action_menu_help")));
    layout->addWidget(m_actionButton);

    const QString moreLabel = qText(localized("MainMenu", "more_menu_label"));
    m_moreButton = new GlyphMenuButton(
        PopoverGlyph::gear, [this] { return makeMoreMenu(); }, this);
    m_moreButton->setAccessibleName(moreLabel);
    m_moreButton->setToolTip(moreLabel);
    layout->addWidget(m_moreButton);

    // The menus wait for their first use, which the first frame does not need; an assistive
    // tool that runs already sees them from the start, as every button that has one.
    if (QAccessible::isActive()) {
        actionMenu();
        moreMenu();
    }
    setTabOrder(m_actionButton, m_moreButton);
    applyFonts();
    refresh();
    m_changes = m_bridge->onChange([this] { refresh(); });
}

QMenu* PopoverHeaderView::actionMenu() const
{
    return static_cast<GlyphMenuButton*>(m_actionButton)->ensureMenu();
}

QMenu* PopoverHeaderView::moreMenu() const
{
    return static_cast<GlyphMenuButton*>(m_moreButton)->ensureMenu();
}

QMenu* PopoverHeaderView::makeActionMenu()
{
    auto* menu = new QMenu(m_actionButton->accessibleName(), m_actionButton);
    m_undo = menu->addAction(QString(), [this] { m_bridge->undo(); });
    m_redo = menu->addAction(QString(), [this] { m_bridge->redo(); });
    menu->addSeparator();
    m_remove = menu->addAction(QString(), [this] {
        // The window's remove command, where there is one, so that this entry removes as
        // every other way does (through the list, the undo step named "Remove").
        if (QAction* command = environmentValue(this, removeSelectedCommandKey)) {
            if (command->isEnabled())
                command->trigger();
            return;
        }
        m_bridge->removeSelected();
    });
    menu->addSeparator();
    m_selectAll = menu->addAction(QString(), [this] { m_bridge->selectAll(); });
    refresh();
    return menu;
}

QMenu* PopoverHeaderView::makeMoreMenu()
{
    auto* menu = new QMenu(m_moreButton->accessibleName(), m_moreButton);
    const PopoverMoreMenu& more = m_bridge->moreMenu();
    menu->addAction(qText(more.settingsTitle), [this] { m_bridge->openSettings(); });
    menu->addSeparator();
    menu->addAction(qText(more.whatsNewTitle), [this] { m_bridge->openWhatsNew(); });
    menu->addAction(qText(more.helpTitle), [this] { m_bridge->openHelp(); });
    menu->addSeparator();
    menu->addAction(qText(more.quitTitle), [this] { m_bridge->quit(); });
    return menu;
}

void PopoverHeaderView::refresh()
{
    if (!m_undo)
        return; // the action menu is not made yet: it reads the entries as it is made
    const PopoverActionMenu& menu = m_bridge->actionMenu();
    m_undo->setText(qText(menu.undoTitle));
    m_undo->setEnabled(menu.canUndo);
    m_redo->setText(qText(menu.redoTitle));
    m_redo->setEnabled(menu.canRedo);
    m_remove->setText(qText(menu.removeTitle));
    m_remove->setEnabled(menu.hasSelection);
    m_selectAll->setText(qText(menu.selectAllTitle));
    m_selectAll->setEnabled(menu.isNotEmpty);
}

void PopoverHeaderView::applyFonts()
{
    m_title->setFont(popoverHeadlineFont(font()));
}

void PopoverHeaderView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        applyFonts();
    QWidget::changeEvent(event);
}

} // namespace tidemark
