#include "menubar/views/PopoverWindow.hpp"

#include "core/state/AppState.hpp"
#include "menubar/views/PopoverEnvironment.hpp"
#include "menubar/views/PopoverPanelContent.hpp"
#include "menubar/views/PopoverStyle.hpp"
#include "menubar/views/PopoverToolbarViewModelBridge.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/UndoManager.hpp"
#include "platform/ui/PinnedLayout.hpp"

#include <memory>
#include <utility>

namespace tidemark {

namespace {

// The panel the status icon opens: a frameless panel at the status level, on every desktop,
// out of the taskbar and the pager, titled with the application's name. Its content (the
// header and the popover's view) is built when it is first shown. It has an undo manager of
// its own, which its list hands to the store. Closing hides it; it is shown again, never
// rebuilt. Where a compositor blends windows its corners are round, and its material is
// translucent where the compositor also blurs what lies behind it, opaque where not; without a
// compositor it paints itself opaque and square.
class PopoverPanel final : public Window {
public:
    PopoverPanel(const AppStoreRef& store, std::shared_ptr<PopoverToolbarDelegate> toolbar,
        std::shared_ptr<const Clock> clock = Clock::system());
    ~PopoverPanel() override;

    const std::shared_ptr<UndoManager>& undoManager() const { return m_undoManager; }
    // Built at the first show (or by `buildContent`); null before.
    PopoverPanelContent* content() const { return m_content; }
    void buildContent();
    // Drops the content and the toolbar, whose stores hold the main store: the windows store
    // calls it when it tears down, so the main store can go while this panel is still
    // referenced. Not to be called from the content's own event handlers.
    void letGoOfStore();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::weak_ptr<AppStore> m_store;
    std::shared_ptr<PopoverToolbarDelegate> m_toolbar;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<UndoManager> m_undoManager;
    PopoverPanelContent* m_content = nullptr;
};

PopoverPanel::PopoverPanel(const AppStoreRef& store,
    std::shared_ptr<PopoverToolbarDelegate> toolbar, std::shared_ptr<const Clock> clock)
    : Window(WindowKind::panel)
    , m_store(store)
    , m_toolbar(std::move(toolbar))
    , m_clock(std::move(clock))
    , m_undoManager(std::make_shared<UndoManager>())
{
    const QString name = QString::fromStdString(AppInfo::name());
    setWindowTitle(name);
    setAccessibleName(name);
    setLevel(WindowLevel::status);
    setJoinsAllSpaces(true);
    setCanBecomeKey(true);
    setFixedSize(popoverPanelSize());
    setEnvironmentValue<std::shared_ptr<UndoManager>>(contentView(), undoManagerKey, m_undoManager);
    connect(this, &Window::compositedChanged, this, [this](bool composited) {
        if (m_content)
            m_content->setTranslucent(composited);
    });
}

PopoverPanel::~PopoverPanel() = default;

void PopoverPanel::buildContent()
{
    auto store = m_store.lock();
    if (m_content || !store)
        return;
    m_content = new PopoverPanelContent(store, m_toolbar, m_clock);
    addPinnedSubview(contentView(), m_content);
}

void PopoverPanel::letGoOfStore()
{
    m_store.reset();
    m_toolbar.reset();
    delete std::exchange(m_content, nullptr);
}

void PopoverPanel::showEvent(QShowEvent* event)
{
    buildContent();
    Window::showEvent(event);
    // A compositor may have come or gone since the last time: without one, translucent pixels
    // would show as black. The window knows, and follows it while the panel shows.
    if (m_content)
        m_content->setTranslucent(isComposited());
    if (m_content)
        m_content->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace

void reducePopoverWindow(PopoverWindowState&, const PopoverWindowAction&) { }

void tearDownPopoverWindow(PopoverWindowState& state)
{
    if (auto* panel = dynamic_cast<PopoverPanel*>(state.window.get()))
        panel->letGoOfStore();
    state.toolbarDelegate.reset();
}

PopoverWindowState makePopoverWindow(const AppStoreRef& store)
{
    auto toolbar = PopoverToolbarDelegate::make(store);
    WindowRef panel = makeWindow<PopoverPanel>(store, toolbar);
    return { panel, toolbar };
}

} // namespace tidemark
