#include "settings/views/SettingsContainerView.hpp"

#include "core/connectors/SettingsConnectors.hpp"
#include "core/state/AppState.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/ui/PinnedLayout.hpp"
#include "settings/SupportEmail.hpp"
#include "settings/views/GeneralSettingsView.hpp"
#include "settings/views/Mnemonics.hpp"
#include "settings/views/OtherSettingsView.hpp"
#include "settings/views/SettingsForm.hpp"
#include "settings/views/SettingsSceneWindow.hpp"
#include "toolkit/SymbolArtwork.hpp"
#include "toolkit/WindowNotifications.hpp"
#include "toolkit/WindowNotificationsViewModifier.hpp"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <variant>

namespace tidemark {

namespace {

struct TabLook {
    const char* table;
    const char* titleKey;
    const char* themeIcon;
    // Where the icon theme has no such icon: the style's own picture, or a symbol the program
    // draws in the text colour.
    std::variant<QStyle::StandardPixmap, Symbol> fallback;
};

TabLook tabLook(SettingsTabs tab)
{
    switch (tab) {
    case SettingsTabs::notifications:
        return { "Notifications", "title_label", "preferences-desktop-notification",
            Symbol::bellBadge };
    case SettingsTabs::sync:
        return { "Settings", "sync_settings_title", "view-refresh", QStyle::SP_BrowserReload };
    case SettingsTabs::other:
        return { "Settings", "misc_settings_label", "help-about",
            QStyle::SP_MessageBoxInformation };
    case SettingsTabs::general:
    case SettingsTabs::appearance:
    case SettingsTabs::debug:
        break;
    }
    return { "Settings", "general_settings_label", "preferences-system",
        QStyle::SP_FileDialogDetailedView };
}

QString settingsWindowTitle()
{
    return QString::fromStdString(
        SettingsContainer::title(AppInfo::name(), applicationVersionText()));
}

// A pane in its tab: as large as it wants where the window has room, scrolled where the work
// area holds less (a small screen at a large scale), so that nothing of it is out of reach.
class PaneScroller final : public QScrollArea {
public:
    explicit PaneScroller(QWidget* pane)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidget(pane);
        // The tab's own background shows through, as it did behind the pane alone.
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        pane->setAutoFillBackground(false);
    }

    // What the pane wants, not a scroll area's usual bound: the window takes the pane's size
    // where there is room.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(); }
};

// The pane a tab's page shows.
QWidget* paneOf(QWidget* page)
{
    auto* scroller = dynamic_cast<QScrollArea*>(page);
    return scroller ? scroller->widget() : page;
}

// Until its pane is plugged in, a tab says what it will hold.
QWidget* placeholderPane(const QString& title)
{
    auto* pane = new QWidget;
    pane->setAccessibleName(title);
    auto* layout = new QVBoxLayout(pane);
    auto* label = new QLabel(title, pane);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return pane;
}

} // namespace

SettingsContainerView::SettingsContainerView(
    const AppStoreRef& store, SettingsPaneFactory panes, Calendar calendar, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_container(store->connect(Connectors::SettingsContainerConnector {}))
    , m_tabs(new QTabWidget(this))
{
    setAccessibleName(title());
    // The grouped style where the system has it; the panes are made in the style in force.
    groupedFormStyle(this);
    m_style = environmentValue(this, formStyleKey);

    auto* layout = new QVBoxLayout(this);
    const int padding = m_style == FormStyle::grouped ? 0 : 20;
    layout->setContentsMargins(padding, padding, padding, padding);
    // Why a change of a setting could not be kept, above every pane: any pane's setting may
    // be the one.
    m_notKept = failureLabel(this);
    m_notKept->setContentsMargins(padding ? 0 : 12, padding ? 0 : 8, padding ? 0 : 12, 0);
    layout->addWidget(m_notKept);
    layout->addWidget(m_tabs);
    m_tabs->setAccessibleName(title());
    m_tabs->setDocumentMode(false);
    m_tabs->setUsesScrollButtons(false);

    Mnemonics tabMnemonics;
    for (const SettingsTabs tab : SettingsContainer::tabs()) {
        const TabLook look = tabLook(tab);
        const QString tabTitle = settingsText(look.table, look.titleKey);
        QWidget* pane = nullptr;
        switch (tab) {
        case SettingsTabs::general:
            pane = new GeneralSettingsView(
                store->connect(Connectors::GeneralSettingsConnector {}), m_style, calendar);
            break;
        case SettingsTabs::notifications:
            pane = panes.notifications ? panes.notifications(store, m_style) : nullptr;
            break;
        case SettingsTabs::sync:
            pane = panes.sync ? panes.sync(store, m_style) : nullptr;
            break;
        case SettingsTabs::other:
            pane = new OtherSettingsView(store->connect(Connectors::LoggingConnector {}),
                store->connect(Connectors::CheckForUpdatesConnector {}),
                store->connect(Connectors::ReviewButtonConnector {}), m_style);
            break;
        case SettingsTabs::appearance:
        case SettingsTabs::debug:
            break;
        }
        if (!pane)
            pane = placeholderPane(tabTitle);
        if (pane->accessibleName().isEmpty())
            pane->setAccessibleName(tabTitle);
        m_panes[tab] = pane;
        // A pane that grows while open (a failure shown under its button) refits the window.
        pane->installEventFilter(this);
        const int index
            = m_tabs->addTab(new PaneScroller(pane), tabIcon(tab), tabMnemonics.mark(tabTitle));
        m_tabs->tabBar()->setAccessibleTabName(index, tabTitle);
    }

    // A pick goes to the store; the tab shown is the one the store then holds.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        const auto& tabs = SettingsContainer::tabs();
        if (index >= 0 && index < int(tabs.size()))
            pickTab(tabs[std::size_t(index)]);
    });
    auto step = [this](int steps) {
        pickTab(SettingsContainer::tabAfter(m_store->state().settings.selectedTab, steps));
    };
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    connect(previous, &QShortcut::activated, this, [step] { step(-1); });
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    connect(next, &QShortcut::activated, this, [step] { step(1); });
    closeWindowOnEscapeAndCtrlW(this);

    // The window tells the store when it becomes key, and when it closes (once: a window
    // already hidden says nothing).
    onWindowNotification(this, WindowNotification::didBecomeKey, [this](QWidget*) {
        m_container->dispatch(SettingsContainer::Action::IsPresented { true });
    });
    onWindowNotification(this, WindowNotification::willClose, [this](QWidget* window) {
        if (window->isVisible())
            m_container->dispatch(SettingsContainer::Action::IsPresented { false });
    });

    showSelection();
    m_subscription = m_container->statePublisher().sink(
        [this](const SettingsContainer::State&) { showSelection(); });
}

SettingsContainerView::~SettingsContainerView()
{
    // Its window's reactions call into this view: gone with its own part, before the widget
    // below hides the window (a deactivation, reported to them) as it is destroyed.
    qDeleteAll(findChildren<WindowNotificationsViewModifier*>(Qt::FindDirectChildrenOnly));
}

QIcon SettingsContainerView::tabIcon(SettingsTabs tab) const
{
    const TabLook look = tabLook(tab);
    const QString name = QString::fromLatin1(look.themeIcon);
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    if (const auto* symbol = std::get_if<Symbol>(&look.fallback))
        return symbolIcon(*symbol, palette().color(QPalette::WindowText));
    return style()->standardIcon(std::get<QStyle::StandardPixmap>(look.fallback));
}

void SettingsContainerView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A drawn symbol takes the text colour: a dark palette needs it drawn anew.
    if (event->type() == QEvent::PaletteChange) {
        const auto& tabs = SettingsContainer::tabs();
        for (std::size_t i = 0; i < tabs.size() && int(i) < m_tabs->count(); ++i)
            m_tabs->setTabIcon(int(i), tabIcon(tabs[i]));
    }
}

QWidget* SettingsContainerView::pane(SettingsTabs tab) const
{
    const auto found = m_panes.find(tab);
    return found == m_panes.end() ? nullptr : found->second;
}

QString SettingsContainerView::title() const
{
    return settingsWindowTitle();
}

void SettingsContainerView::pickTab(SettingsTabs tab)
{
    m_container->dispatch(SettingsContainer::Action::SelectedTab { tab });
    showSelection();
}

void SettingsContainerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitToSelectedPane();
}

bool SettingsContainerView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && m_tabs->currentWidget()
        && watched == paneOf(m_tabs->currentWidget()))
        fitToSelectedPane();
    return QWidget::eventFilter(watched, event);
}

void SettingsContainerView::showSelection()
{
    const auto& notKept = m_container->state().notKept;
    showFailure(m_notKept,
        notKept ? std::optional<QString>(QString::fromStdString(*notKept)) : std::nullopt);
    const int index = SettingsContainer::tabIndex(m_store->state().settings.selectedTab);
    if (m_tabs->currentIndex() != index) {
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
    fitToSelectedPane();
}

void SettingsContainerView::fitToSelectedPane()
{
    // The tab view asks for room for its largest pane; the window takes the selected one's.
    QWidget* current = m_tabs->currentWidget();
    if (!current)
        return;
    QSize largest(0, 0);
    for (int i = 0; i < m_tabs->count(); ++i) {
        QWidget* page = m_tabs->widget(i);
        const auto policy = page == current ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        if (page->sizePolicy().horizontalPolicy() != policy)
            page->setSizePolicy(policy, policy);
        largest = largest.expandedTo(page->sizeHint());
    }
    const QSize all = m_tabs->sizeHint();
    const QSize pane = current->sizeHint();
    const QMargins margins = layout()->contentsMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    QSize tabs(all.width() - (largest.width() - pane.width()),
        all.height() - (largest.height() - pane.height()));
    tabs = tabs.expandedTo(QSize(m_tabs->tabBar()->sizeHint().width() + 4, 0));
    tabs = tabs.expandedTo(QSize(int(std::ceil(SettingsContainer::minimumWidth)),
                               int(std::ceil(SettingsContainer::minimumHeight)))
        - frame);
    QSize wanted = tabs + frame;
    if (!m_notKept->isHidden())
        wanted.rheight() += m_notKept->heightForWidth(tabs.width()) + layout()->spacing();
    // The settings window takes its content's size, as far as the work area it is shown in
    // holds it (its pane scrolls in the rest); other surroundings lay it out themselves.
    if (auto* host = qobject_cast<Window*>(window()); host && window() != this) {
        // It fills the window, whatever size it took before it had one.
        if (minimumSize() != QSize(0, 0)
            || maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        if (m_wantedInWindow != wanted) {
            m_wantedInWindow = wanted;
            host->setContentFit(Window::fixedContentFit(host, wanted));
        }
        return;
    }
    if (size() != wanted)
        setFixedSize(wanted);
}

WindowRef makeSettingsWindow(const AppStoreRef& store, SettingsPaneFactory panes)
{
    auto window = makeWindow<SettingsSceneWindow>(settingsWindowTitle());
    auto* content = new SettingsContainerView(store, std::move(panes));
    addPinnedSubview(window->contentView(), content);
    content->fitToSelectedPane();
    return window;
}

} // namespace tidemark
