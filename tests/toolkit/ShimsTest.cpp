/*
 * Checks the toolkit's shims, which choose between a newer platform facility and a fallback of
 * their own. The choice depends on two things: the running platform version, set for a scope by
 * ScopedPlatformVersion or taken from TIDEMARK_PLATFORM_VERSION, and a preview version an ancestor
 * widget may carry under availablePreviewVersionKey. Several tests check that a change to either
 * is followed even after the shim was applied. Also covered are labelled form rows, the grouped
 * form style, list and scroll-bar helpers, window resizability, hover events, per-window
 * notifications, closing on Escape, and the settings-opening modifier.
 */
#include "toolkit/Availability.hpp"
#include "toolkit/FormStyle.hpp"
#include "toolkit/LabeledContent.hpp"
#include "toolkit/ListAppearance.hpp"
#include "toolkit/ViewExtensions.hpp"
#include "toolkit/WindowNotifications.hpp"

#include "ToolkitTesting.hpp"
#include "toolkit/OpenSettingsAction.hpp"
#include "toolkit/OpenSettingsViewModifier.hpp"
#include "toolkit/WindowNotificationsViewModifier.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tidemark {
namespace {

using test::ScopedPlatformVersion;
using test::waitFor;

// A preview version of 12.0.0; wherever it is set on an ancestor, the tests expect each shim's
// fallback.
const OperatingSystemVersion older { 12, 0, 0 };

// A form of two rows whose labels differ in width.
struct Form {
    // The window owns the layout; labels and fields are made without parents and passed to the
    // rows, which place them.
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QLabel* shortLabel = new QLabel(QStringLiteral("Name"));
    QLabel* longLabel = new QLabel(QStringLiteral("A much longer label"));
    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;
    // Set in the constructor, after any preview version is in place.
    LabeledContent* firstRow;
    LabeledContent* secondRow;

    explicit Form(std::optional<OperatingSystemVersion> preview = std::nullopt)
    {
        // The preview version goes on the window before the rows exist, so each row reads it when
        // it is made.
        if (preview)
            setEnvironmentValue(&window, availablePreviewVersionKey, *preview);
        firstRow = new LabeledContent(first, shortLabel);
        secondRow = new LabeledContent(second, longLabel);
        layout->addWidget(firstRow);
        layout->addWidget(secondRow);
        layout->addStretch();
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(400, 120);
        window.show();
        // Layout runs in the event loop, so the tests measure only after it has settled.
        EXPECT_TRUE(test::settleUntilIdle("the form shown and laid out"));
    }
    // Left edge of a content widget in window coordinates, where the two rows can be compared.
    int contentX(QWidget* content) const { return content->mapTo(&window, QPoint()).x(); }
};

TEST(LabeledContent, OurRowLinesTheContentsUpTenPixelsAfterTheWidestLabel)
{
    Form form(older);
    // The older preview puts both rows on the fallback layout.
    ASSERT_FALSE(form.firstRow->usesFormLayoutRow());
    ASSERT_FALSE(form.secondRow->usesFormLayoutRow());

    const int column = form.contentX(form.first);
    EXPECT_EQ(form.contentX(form.second), column) << "contents start in one column";
    for (QLabel* label : { form.shortLabel, form.longLabel }) {
        // Each label ends 10 px before the column: right-aligned against it.
        EXPECT_EQ(label->mapTo(&form.window, QPoint()).x() + label->width() + 10, column);
    }
    // The column is measured from the row's left edge: a long label 120 px wide puts the content
    // at 130.
    EXPECT_EQ(form.secondRow->contentColumn(), form.longLabel->sizeHint().width() + 10);
    // One pixel of padding above and below the tallest part.
    const int tallest = std::max(form.first->height(), form.shortLabel->height());
    // For example, a 22 px field beside a 16 px label makes a 24 px row.
    EXPECT_EQ(form.firstRow->height(), tallest + 2);
    // The topmost part starts one pixel below the row's top.
    EXPECT_EQ(std::min(form.first->y(), form.shortLabel->y()), 1);
}

TEST(LabeledContent, AChangedLabelMovesTheColumn)
{
    Form form(older);
    const int before = form.contentX(form.first);
    // Lengthening the widest label pushes the shared column right.
    form.longLabel->setText(QStringLiteral("An even much, much longer label than before"));
    // The relayout follows on a later turn, so the test waits for it.
    ASSERT_TRUE(waitFor([&] { return form.contentX(form.first) > before; }));
    EXPECT_EQ(form.contentX(form.first), form.contentX(form.second));
}

// Only visible rows decide the column: hiding the row with the long label moves the other
// row's content left, in both forms, and showing it again moves it back.
TEST(LabeledContent, AHiddenRowLeavesTheColumnToTheVisibleOnes)
{
    // First our fallback rows under the older preview, then the platform rows with no preview and
    // no version override.
    for (bool ours : { true, false }) {
        // Clears a version left in the environment so that the newer facility applies to the
        // platform rows.
        if (!ours)
            qunsetenv("TIDEMARK_PLATFORM_VERSION");
        auto form = ours ? std::make_unique<Form>(older) : std::make_unique<Form>();
        // The column both rows share while the long label is visible.
        const int shared = form->contentX(form->first);
        form->secondRow->hide();
        // ours is printed with a failure to tell which kind of row failed.
        ASSERT_TRUE(waitFor([&] { return form->contentX(form->first) < shared; })) << ours;
        form->secondRow->show();
        ASSERT_TRUE(waitFor([&] { return form->contentX(form->first) == shared; })) << ours;
    }
}

TEST(LabeledContent, IsThePlatformFormRowWhereTheNewerFacilityIsAllowed)
{
    // Without a version override the newer facility is allowed, and each row becomes a QFormLayout
    // row.
    qunsetenv("TIDEMARK_PLATFORM_VERSION");
    Form form;
    EXPECT_TRUE(form.firstRow->usesFormLayoutRow());
    auto* formLayout = qobject_cast<QFormLayout*>(form.firstRow->layout());
    ASSERT_NE(formLayout, nullptr);
    // The platform layout pairs each field with its own label.
    EXPECT_EQ(formLayout->labelForField(form.first), form.shortLabel);
    EXPECT_EQ(form.contentX(form.first), form.contentX(form.second))
        << "rows of one form share the label column here too";

    // A preview version set later on an ancestor switches the rows to our own.
    setEnvironmentValue(&form.window, availablePreviewVersionKey, older);
    // The switch is read at once, with no event loop turn, and the row drops its QFormLayout.
    EXPECT_FALSE(form.firstRow->usesFormLayoutRow());
    EXPECT_EQ(qobject_cast<QFormLayout*>(form.firstRow->layout()), nullptr);

    // Running 12.0 for the rest of this scope, so resetting the preview alone must not bring the
    // platform row back.
    ScopedPlatformVersion running12("12.0");
    resetEnvironmentValue(&form.window, availablePreviewVersionKey);
    EXPECT_FALSE(form.firstRow->usesFormLayoutRow()) << "an older system keeps the fallback";
}

TEST(FormStyle, IsGroupedOnlyWhereTheGroupedStyleWasPutIntoForceOnANewerSystem)
{
    // Each case sets a running version, may set an older preview on the window, and may apply the
    // grouped style to the settings view.
    struct Case {
        const char* name;
        const char* running;
        std::optional<OperatingSystemVersion> preview;
        bool applied;
        std::optional<FormStyle> expected;
    };
    // Only the first case reads grouped: it runs 14.0 with no preview and the style applied, and
    // each other case breaks one of those three conditions.
    const Case cases[] = {
        { "newest system", "14.0", std::nullopt, true, FormStyle::grouped },
        { "system 12", "12.0", std::nullopt, true, std::nullopt },
        { "older preview version", "14.0", older, true, std::nullopt },
        { "grouped style never applied", "14.0", std::nullopt, false, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedPlatformVersion running(c.running);
        // A fresh tree per case; the style goes on settings and is read from pane, one level below
        // it.
        QWidget window;
        auto* settings = new QWidget(&window);
        auto* pane = new QWidget(settings);
        if (c.preview)
            setEnvironmentValue(&window, availablePreviewVersionKey, *c.preview);
        if (c.applied)
            groupedFormStyle(settings);
        // The pane inherits the value from settings through the environment.
        EXPECT_EQ(environmentValue(pane, formStyleKey), c.expected);
        EXPECT_EQ(environmentValue(&window, formStyleKey), std::nullopt)
            << "outside the styled view it reads none";
    }
}

TEST(FormStyle, FollowsAPreviewVersionSetAfterItWasApplied)
{
    // No version override, so the grouped style takes effect.
    qunsetenv("TIDEMARK_PLATFORM_VERSION");
    QWidget window;
    auto* settings = new QWidget(&window);
    auto* pane = new QWidget(settings);
    groupedFormStyle(settings);
    ASSERT_EQ(environmentValue(pane, formStyleKey), FormStyle::grouped);
    // A preview set after the style is followed: the pane reads none while it is in place and
    // grouped again once it is reset.
    setEnvironmentValue(&window, availablePreviewVersionKey, older);
    EXPECT_EQ(environmentValue(pane, formStyleKey), std::nullopt);
    resetEnvironmentValue(&window, availablePreviewVersionKey);
    EXPECT_EQ(environmentValue(pane, formStyleKey), FormStyle::grouped);
}

TEST(ListShims, HideTheContainersBackgroundOnNewerSystemsAndTheRowsOnOlderOnes)
{
    // 14.0 stands for a newer system, 12.0 for an older one.
    for (const char* version : { "14.0", "12.0" }) {
        SCOPED_TRACE(version);
        ScopedPlatformVersion running(version);
        const bool newer = std::string(version) == "14.0";

        QListWidget list;
        // Alternating rows start on so that turning them off on the older system shows.
        list.setAlternatingRowColors(true);
        list.addItems({ QStringLiteral("A"), QStringLiteral("B") });
        // On 14.0 the viewport stops filling and the alternating rows stay; on 12.0 the viewport
        // keeps its fill and the alternating rows are turned off.
        hideListBackground(&list);
        EXPECT_EQ(list.viewport()->autoFillBackground(), !newer);
        EXPECT_EQ(list.alternatingRowColors(), newer) << "rows keep theirs on newer systems";

        QScrollArea area;
        // Both the scroll area's content and a row inside it fill their background before the
        // call.
        auto* rows = new QWidget;
        auto* row = new QWidget(rows);
        rows->setAutoFillBackground(true);
        row->setAutoFillBackground(true);
        area.setWidget(rows);
        // For a scroll area, the older system clears the fill of the row inside the content rather
        // than the viewport's.
        hideListBackground(&area);
        EXPECT_EQ(area.viewport()->autoFillBackground(), !newer);
        EXPECT_EQ(row->autoFillBackground(), newer);
    }
}

TEST(ListShims, AClearTableBackgroundMakesTheListTransparentAnyOtherColourOnlyTintsIt)
{
    QListWidget clear;
    // Transparent clears the fill: the Base colour gets alpha 0 and the viewport no longer paints.
    clearTableBackground(&clear, Qt::transparent);
    EXPECT_EQ(clear.palette().color(QPalette::Base).alpha(), 0);
    EXPECT_FALSE(clear.viewport()->autoFillBackground());

    QListWidget tinted;
    // Recorded first so the call can be shown to leave the fill as it was.
    const bool filledBefore = tinted.viewport()->autoFillBackground();
    clearTableBackground(&tinted, QColor(10, 20, 30));
    // Any other colour only becomes the viewport's Base colour.
    EXPECT_EQ(tinted.viewport()->palette().color(QPalette::Base), QColor(10, 20, 30));
    EXPECT_EQ(tinted.viewport()->autoFillBackground(), filledBefore);
}

TEST(ScrollShims, HideTheAskedScrollBarsOnNewerSystemsAndBothOnOlderOnes)
{
    for (const char* version : { "14.0", "12.0" }) {
        SCOPED_TRACE(version);
        ScopedPlatformVersion running(version);
        QScrollArea area;
        // Only the vertical bar is asked to hide.
        hideScrollIndicators(&area, Qt::Vertical);
        // On both systems the vertical bar is off; only 12.0 turns the horizontal one off too.
        EXPECT_EQ(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(area.horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff,
            std::string(version) == "12.0");
    }
}

TEST(WindowResizability, SetsTheLayoutsConstraintOnlyOnNewerSystems)
{
    struct Case {
        WindowResizability_Available value;
        QLayout::SizeConstraint expected;
    };
    // On a newer system each value maps to one constraint: automatic to the default, contentSize
    // to fixed, contentMinSize to minimum.
    const Case cases[] = {
        { WindowResizability_Available::automatic, QLayout::SetDefaultConstraint },
        { WindowResizability_Available::contentSize, QLayout::SetFixedSize },
        { WindowResizability_Available::contentMinSize, QLayout::SetMinimumSize },
    };
    for (const Case& c : cases) {
        QWidget newer;
        auto* newerLayout = new QVBoxLayout(&newer);
        // Starts from SetMaximumSize, which none of the values map to, so any change shows.
        newerLayout->setSizeConstraint(QLayout::SetMaximumSize);
        // The ScopedPlatformVersion below ends with each pass, so this call runs under the default
        // version.
        availableWindowResizability(&newer, c.value);
        EXPECT_EQ(newerLayout->sizeConstraint(), c.expected);

        ScopedPlatformVersion running("12.0");
        QWidget old;
        auto* oldLayout = new QVBoxLayout(&old);
        oldLayout->setSizeConstraint(QLayout::SetMaximumSize);
        // On 12.0 the constraint is left as it was.
        availableWindowResizability(&old, c.value);
        EXPECT_EQ(oldLayout->sizeConstraint(), QLayout::SetMaximumSize);
    }
    // A null widget and a widget without a layout have nothing to set; the calls only have to
    // return.
    availableWindowResizability(nullptr, WindowResizability_Available::contentSize);
    QWidget withoutLayout;
    availableWindowResizability(&withoutLayout, WindowResizability_Available::contentSize);
}

TEST(HoverEvents, CoverExactlyTheViewsBounds)
{
    QWidget window;
    // The view covers x and y from 50 through 89 in window coordinates.
    window.resize(200, 200);
    auto* view = new QWidget(&window);
    view->setGeometry(50, 50, 40, 40);
    auto* child = new QWidget(view);
    child->setGeometry(10, 10, 10, 10);
    std::vector<bool> calls;
    // The callback gets true on entering and false on leaving.
    onHoverEvents(view, [&](bool hovering) { calls.push_back(hovering); });
    window.show();
    // Mouse moves are delivered only to a shown, exposed window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseMove(&window, QPoint(10, 10));
    QTest::mouseMove(&window, QPoint(49, 60));
    EXPECT_TRUE(calls.empty()) << "one pixel left of the view is outside";
    // x = 50 is the view's first column, which gives the call with true.
    QTest::mouseMove(&window, QPoint(50, 60));
    QTest::mouseMove(&window, QPoint(65, 65)); // over the child: still inside
    QTest::mouseMove(&window, QPoint(89, 89));
    // x = 90 is one past the view's right edge, which gives the call with false.
    QTest::mouseMove(&window, QPoint(90, 89));
    EXPECT_EQ(calls, (std::vector<bool> { true, false }));
}

// Two windows, each with a view that listens for the same notification.
struct TwoWindows {
    QWidget first;
    QWidget second;
    // Each list records the windows that one listening view was told about.
    std::vector<QWidget*> firstHeard;
    std::vector<QWidget*> secondHeard;

    // The windows are shown first; the listening views come after.
    explicit TwoWindows(WindowNotification notification)
    {
        // Each window is shown and exposed before any listener exists.
        for (QWidget* w : { &first, &second }) {
            w->resize(100, 100);
            w->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        // The listening views are children of the windows already shown, and each records the
        // window passed to its callback.
        onWindowNotification(new QWidget(&first), notification,
            [this](QWidget* window) { firstHeard.push_back(window); });
        onWindowNotification(new QWidget(&second), notification,
            [this](QWidget* window) { secondHeard.push_back(window); });
    }
};

TEST(WindowNotifications, EachViewHearsOnlyItsOwnWindowAndOnlyOnceItIsFound)
{
    TwoWindows windows(WindowNotification::didMove);
    // The window is found on a later turn: a move before that goes unheard.
    QMoveEvent early(QPoint(1, 1), QPoint(0, 0));
    // A move sent straight to the first window before the loop has turned.
    QCoreApplication::sendEvent(&windows.first, &early);
    EXPECT_TRUE(windows.firstHeard.empty());

    // After a settled turn, each view has found its window and listens.
    ASSERT_TRUE(test::settleUntilIdle("the views finding their windows"));
    // Only the first window moves, so the second's view must stay silent.
    windows.first.move(120, 130);
    ASSERT_TRUE(waitFor([&] { return !windows.firstHeard.empty(); }));
    EXPECT_EQ(windows.firstHeard.front(), &windows.first);
    EXPECT_TRUE(windows.secondHeard.empty());
}

TEST(WindowNotifications, TellKeyChangesAndClosing)
{
    // Three pairs of windows, one pair per notification.
    TwoWindows becameKey(WindowNotification::didBecomeKey);
    TwoWindows resigned(WindowNotification::didResignKey);
    TwoWindows closing(WindowNotification::willClose);
    ASSERT_TRUE(test::settleUntilIdle("the views finding their windows"));

    // Showing the windows moved the keyboard around; what follows starts from here.
    resigned.first.activateWindow();
    // Wait until resigned.first is key, since it is the window that will resign below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&resigned.first));
    // Drop what the earlier activations were heard as; the closing pair is not cleared because no
    // window has closed.
    for (TwoWindows* w : { &becameKey, &resigned }) {
        w->firstHeard.clear();
        w->secondHeard.clear();
    }

    // Activating becameKey.first takes the key from resigned.first, so both of their views hear.
    becameKey.first.activateWindow();
    ASSERT_TRUE(waitFor([&] { return !becameKey.firstHeard.empty(); }));
    EXPECT_EQ(resigned.firstHeard, (std::vector<QWidget*> { &resigned.first }));
    EXPECT_TRUE(resigned.secondHeard.empty()) << "it was not the key window";
    // The key moves on to becameKey.second; becameKey.first's view does not listen for resigning,
    // so its list keeps one entry.
    becameKey.second.activateWindow();
    ASSERT_TRUE(waitFor([&] { return !becameKey.secondHeard.empty(); }));
    EXPECT_EQ(becameKey.firstHeard, (std::vector<QWidget*> { &becameKey.first }));

    // close reports willClose before it returns, so no wait is needed.
    closing.second.close();
    EXPECT_EQ(closing.secondHeard, (std::vector<QWidget*> { &closing.second }));
    EXPECT_TRUE(closing.firstHeard.empty());
}

// Escape closes a dialog-like window, but in a drop-down or a menu open over it the key is
// theirs: it closes them alone, and the next Escape closes the window. The view is made
// before it is put in its window, as the windows' contents are.
TEST(WindowNotifications, EscapeInAnOpenDropDownOrMenuClosesItAlone)
{
    // What is open over the window when Escape is first pressed.
    enum class Open { nothing, dropDown, menu };
    struct Case {
        const char* name;
        Open open;
    };
    for (const Case& c : { Case { "nothing open", Open::nothing },
             Case { "a combo box's drop-down", Open::dropDown }, Case { "a menu", Open::menu } }) {
        SCOPED_TRACE(c.name);
        // The view has no parent yet when the Escape handler is installed.
        auto* view = new QWidget;
        closeWindowOnEscapeAndCtrlW(view);
        auto* combo = new QComboBox(view);
        combo->addItems({ QStringLiteral("Errands"), QStringLiteral("Groceries") });
        auto* field = new QLineEdit(view);
        auto* layout = new QVBoxLayout(view);
        layout->addWidget(combo);
        layout->addWidget(field);
        // The window is made only now and takes the view into its layout.
        QWidget window;
        auto* outer = new QVBoxLayout(&window);
        outer->addWidget(view);
        // A menu with no parent, opened over the window as a popup.
        QMenu menu;
        menu.addAction(QStringLiteral("Settings…"));
        bool closed = false;
        // Set when the window found through the view reports that it will close.
        onWindowNotification(view, WindowNotification::willClose, [&](QWidget*) { closed = true; });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Focus goes to the field, so the final Escape starts from a text input.
        field->setFocus();

        if (c.open == Open::dropDown)
            combo->showPopup();
        else if (c.open == Open::menu)
            menu.popup(window.mapToGlobal(QPoint(10, 10)));
        if (c.open != Open::nothing) {
            // Escape is sent only once Qt reports an active popup.
            ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; }));
            // The key goes where a person's would: to the open popup.
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
            ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() == nullptr; }))
                << "the popup closing on Escape";
            EXPECT_TRUE(window.isVisible()) << "Escape closed the window under the popup";
            EXPECT_FALSE(closed);
            // The popup took the activation, so the window is made active again before the last
            // Escape.
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        }
        // With nothing open, the key reaches the view's handler through the field and closes the
        // window.
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible()) << "Escape with nothing open over the window";
        EXPECT_TRUE(closed) << "the closing reported as a close";
    }
}

TEST(OpenSettings, OpensOnceWhenTheBooleanTurnsTrue)
{
    QWidget view;
    OpenSettingsAction action;
    int opened = 0;
    action.connect([&] { ++opened; });
    // The action goes into the view's environment under openSettingsKey, where the modifier finds
    // it.
    setEnvironmentValue(&view, openSettingsKey, action);
    // The modifier is a child of view and opens the settings when its boolean turns true.
    auto* modifier = new OpenSettingsViewModifier(&view);

    modifier->setPresented(true);
    modifier->setPresented(true); // stays true: no second opening
    // The opening is deferred by OpenSettingsViewModifier::delay, so nothing has happened yet.
    EXPECT_EQ(opened, 0) << "the opening waits for the delay";
    ASSERT_TRUE(waitFor([&] { return opened == 1; }));

    // Turning false opens nothing.
    modifier->setPresented(false);
    // A sentinel due after anything the calls above could have scheduled.
    bool sentinel = false;
    // With a delay of d, the sentinel fires at 2d, past any opening due at d.
    QTimer::singleShot(2 * OpenSettingsViewModifier::delay, [&] { sentinel = true; });
    ASSERT_TRUE(waitFor([&] { return sentinel; }));
    EXPECT_EQ(opened, 1);

    // A new turn from false to true opens again.
    modifier->setPresented(true);
    ASSERT_TRUE(waitFor([&] { return opened == 2; }));
}

TEST(OpenSettings, AnActionThatIsNotConnectedShowsNothingAndReportsNothing)
{
    OpenSettingsAction notConnected;
    EXPECT_FALSE(notConnected.isConnected());
    // Calling an action that is not connected returns false.
    EXPECT_FALSE(notConnected());
    // Opening through an action that is not connected only has to return.
    OpenSettingsViewModifier::open(notConnected);

    QWidget view;
    // A view with nothing set reads OpenSettingsAction::shared() as its default.
    EXPECT_EQ(environmentValue(&view, openSettingsKey), OpenSettingsAction::shared());
}

} // namespace
} // namespace tidemark
