/*
 * Tests the widget environment: a value set under a key on a widget is read by its descendants
 * from the nearest ancestor that set one, else from the key's default function, and setting or
 * resetting sends an environment-change event through the subtree only when something is actually
 * set anew or removed. Listener counts those events. Further tests check that AncestorEventFilter
 * keeps its ancestor chain current across reparenting, and that colorScheme and withOpacity follow
 * the palette and alpha.
 */
#include "platform/ui/Environment.hpp"
#include "platform/ui/AncestorEventFilter.hpp"
#include "platform/ui/ColorScheme.hpp"

#include <QCoreApplication>
#include <QMoveEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tidemark {
namespace {

int defaultLevel()
{
    return 1;
}
// A key pairs a name with the function giving its value where no ancestor set one: 1 for levelKey,
// "none" for nameKey.
const EnvironmentKey<int> levelKey { "level", &defaultLevel };

std::string defaultName()
{
    return "none";
}
const EnvironmentKey<std::string> nameKey { "name", &defaultName };

// Counts the environment changes a widget hears.
class Listener final : public QWidget {
public:
    using QWidget::QWidget;
    int changes = 0;

protected:
    // Counts before passing the event on, so the base class still handles it.
    bool event(QEvent* event) override
    {
        if (isEnvironmentChange(event))
            ++changes;
        return QWidget::event(event);
    }
};

TEST(Environment, TheNearestAncestorThatSetAValueWins)
{
    QWidget root;
    auto* middle = new QWidget(&root);
    auto* leaf = new QWidget(middle);
    auto* sibling = new QWidget(&root);

    EXPECT_EQ(environmentValue(leaf, levelKey), 1) << "nobody set it: the default";
    setEnvironmentValue(&root, levelKey, 2);
    setEnvironmentValue(middle, levelKey, 3);
    EXPECT_EQ(environmentValue(leaf, levelKey), 3);
    EXPECT_EQ(environmentValue(middle, levelKey), 3);
    EXPECT_EQ(environmentValue(sibling, levelKey), 2);
    EXPECT_EQ(environmentValue(&root, nameKey), "none") << "keys are independent";

    // Removing middle's own value lets leaf read root's 2 again, not the default.
    resetEnvironmentValue(middle, levelKey);
    EXPECT_EQ(environmentValue(leaf, levelKey), 2);

    // A subtree moved under another ancestor reads that ancestor's values.
    QWidget other;
    setEnvironmentValue(&other, levelKey, 7);
    // Lookups follow the new parent chain, so root's 2 no longer reaches leaf.
    middle->setParent(&other);
    EXPECT_EQ(environmentValue(leaf, levelKey), 7);
}

TEST(Environment, ChangesReachTheWholeSubtreeOnceAndOnlyWhenTheValueChanges)
{
    QWidget root;
    auto* child = new Listener(&root);
    auto* grandchild = new Listener(child);
    Listener outside;

    setEnvironmentValue(&root, nameKey, std::string("grouped"));
    EXPECT_EQ(child->changes, 1);
    EXPECT_EQ(grandchild->changes, 1);
    // outside is not in root's tree, so it hears nothing.
    EXPECT_EQ(outside.changes, 0);

    setEnvironmentValue(&root, nameKey, std::string("grouped"));
    EXPECT_EQ(grandchild->changes, 1) << "the same value again tells nobody";

    // Removing the value is one change for each descendant; the second reset finds no value to
    // remove.
    resetEnvironmentValue(&root, nameKey);
    EXPECT_EQ(grandchild->changes, 2);
    resetEnvironmentValue(&root, nameKey);
    EXPECT_EQ(grandchild->changes, 2) << "nothing to reset";
}

TEST(Environment, ValuesGoWithTheirWidget)
{
    auto root = std::make_unique<QWidget>();
    auto* child = new QWidget(root.get());
    // The value lives on child, so after child is deleted a new sibling reads the default, not 5.
    setEnvironmentValue(child, levelKey, 5);
    delete child;
    auto* another = new QWidget(root.get());
    EXPECT_EQ(environmentValue(another, levelKey), 1);
}

TEST(AncestorEventFilter, FollowsTheViewWhenAnAncestorIsReparented)
{
    QWidget first;
    QWidget second;
    auto* middle = new QWidget(&first);
    auto* view = new QWidget(middle);
    std::vector<QWidget*> moved;
    auto* filter = new AncestorEventFilter(view, [&](QWidget* watched, QEvent* event) {
        if (event->type() == QEvent::Move)
            moved.push_back(watched);
    });
    // The chain runs from the view up through each ancestor to the top-level widget.
    EXPECT_EQ(filter->chain(), (std::vector<QWidget*> { view, middle, &first }));

    middle->setParent(&second);
    EXPECT_EQ(filter->chain(), (std::vector<QWidget*> { view, middle, &second }));
    // Widgets that are not shown keep their moves until shown; send the events directly.
    QMoveEvent firstMove(QPoint(1, 1), QPoint(0, 0));
    QCoreApplication::sendEvent(&first, &firstMove);
    QMoveEvent secondMove(QPoint(1, 1), QPoint(0, 0));
    QCoreApplication::sendEvent(&second, &secondMove);
    // first left the chain when middle was reparented, so only second's move reaches the callback.
    EXPECT_EQ(moved, (std::vector<QWidget*> { &second })) << "the old ancestor is no longer heard";
}

TEST(ColorScheme, FollowsThePalette)
{
    EXPECT_EQ(colorScheme(lightPalette()), ColorScheme::light);
    EXPECT_EQ(colorScheme(darkPalette()), ColorScheme::dark);
    QWidget root;
    auto* child = new QWidget(&root);
    root.setPalette(darkPalette());
    EXPECT_EQ(colorScheme(child), ColorScheme::dark);
    // Alpha 128 scaled by 0.5 gives 64.
    EXPECT_EQ(withOpacity(QColor(255, 0, 0, 128), 0.5).alpha(), 64);
}

} // namespace
} // namespace tidemark
