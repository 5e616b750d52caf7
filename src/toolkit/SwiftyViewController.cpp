/*
 * Lets hosted views act when their controller's window appears or disappears. The controller makes
 * a bridge and puts it into its environment. It watches its window's Show and Hide events and
 * calls the bridge's closures. onDidAppear and onDidDisappear attach a modifier to a view. The
 * modifier writes its closure into the nearest bridge whenever that view is shown.
 */
#include "toolkit/SwiftyViewController.hpp"

#include "platform/ui/AncestorEventFilter.hpp"
#include "platform/ui/PinnedLayout.hpp"

#include <QEvent>

namespace tidemark {

SwiftViewBridgeRef noSwiftViewBridge()
{
    return nullptr;
}

SwiftyViewController::SwiftyViewController(QWidget* parent)
    : AutoLayoutViewController(parent)
    , m_bridge(std::make_shared<SwiftViewBridge>())
{
    setEnvironmentValue(this, swiftViewBridgeKey, m_bridge);
    // The window's showing and hiding, whichever window the controller lies in.
    m_windowEvents = new AncestorEventFilter(this, [this](QWidget* watched, QEvent* event) {
        // The filter also sees events of the controller and its other ancestors; only the window's
        // own events count.
        if (watched != window())
            return;
        if (event->type() == QEvent::Show)
            viewDidAppear();
        else if (event->type() == QEvent::Hide)
            viewDidDisappear();
    });
}

SwiftyViewController::~SwiftyViewController()
{
    // Hiding is part of going: no closure runs for a controller that is half gone.
    delete m_windowEvents;
}

void SwiftyViewController::embed(QWidget* content)
{
    addPinnedSubview(this, content);
}

void SwiftyViewController::viewDidAppear()
{
    if (m_bridge->onDidAppear)
        m_bridge->onDidAppear();
}

void SwiftyViewController::viewDidDisappear()
{
    if (m_bridge->onDidDisappear)
        m_bridge->onDidDisappear();
}

namespace {

// Stores a view's closures in the bridge when the view first appears.
class SwiftyViewControllerModifier final : public QObject {
public:
    SwiftyViewControllerModifier(
        QWidget* view, std::function<void()> didAppear, std::function<void()> didDisappear)
        : QObject(view)
        , m_view(view)
        , m_onDidAppear(std::move(didAppear))
        , m_onDidDisappear(std::move(didDisappear))
    {
        view->installEventFilter(this);
        // A view that is already visible gets no further Show, so its closure is stored now.
        if (view->isVisible())
            store();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Storing again on every Show means the last view shown wins, and a view moved under
        // another controller stores into that controller's bridge.
        if (event->type() == QEvent::Show)
            store();
        // Returning false lets the Show event reach the view unchanged.
        return false;
    }

private:
    void store()
    {
        const SwiftViewBridgeRef bridge = environmentValue(m_view, swiftViewBridgeKey);
        // A null bridge means the view is outside any controller, so nothing is stored.
        if (!bridge)
            return;
        // An empty closure leaves the bridge's existing one in place, so each modifier sets only
        // its own moment.
        if (m_onDidAppear)
            bridge->onDidAppear = m_onDidAppear;
        if (m_onDidDisappear)
            bridge->onDidDisappear = m_onDidDisappear;
    }

    QWidget* m_view;
    std::function<void()> m_onDidAppear;
    std::function<void()> m_onDidDisappear;
};

} // namespace

void onDidAppear(QWidget* view, std::function<void()> perform)
{
    // The modifier is a child of the view and is deleted with it; closures it already stored stay
    // in the bridge.
    new SwiftyViewControllerModifier(view, std::move(perform), nullptr);
}

void onDidDisappear(QWidget* view, std::function<void()> perform)
{
    new SwiftyViewControllerModifier(view, nullptr, std::move(perform));
}

} // namespace tidemark
