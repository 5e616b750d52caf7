/*
 * Tests for small toolkit pieces. List row dividers are checked both as a pass over all rows and
 * as a rule for one row, and then painted. Further tests cover the golden-ratio split of a
 * two-button control and the popover content size, the debug sliders bound to toggled on and off
 * value pairs, and the identity of asset catalog resources. The widget tests drive the real Qt
 * widgets with QTest clicks and slider writes and then check the results through bindings.
 */
#include "platform/ui/ColorScheme.hpp"
#include "toolkit/AssetCatalog.hpp"
#include "toolkit/DebugToggledViewRangeValue.hpp"
#include "toolkit/GoldenControl.hpp"
#include "toolkit/ListRowDivider.hpp"

#include "ToolkitTesting.hpp"
#include "toolkit/DebugToggledViewAngleRangeValue.hpp"
#include "toolkit/SwiftyListDividerModifier.hpp"

#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <list>
#include <numbers>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace tidemark {
namespace {

TEST(ListRowDivider, LinesLieOnlyBetweenUnselectedNeighbours)
{
    using Rows = std::vector<std::string>;
    struct Case {
        const char* name;
        Rows rows;
        std::set<std::string> selection;
        std::vector<bool> expected;
    };
    // A row gets a line only when it is not the last row and neither it nor the row after it is
    // selected. A value that repeats shares one decision across all its occurrences, as the two
    // repeat cases show.
    const Case cases[] = {
        { "one row", { "A" }, {}, { false } },
        { "nothing selected", { "A", "B", "C" }, {}, { true, true, false } },
        { "middle selected", { "A", "B", "C" }, { "B" }, { false, false, false } },
        { "first selected", { "A", "B", "C" }, { "A" }, { false, true, false } },
        { "last selected", { "A", "B", "C" }, { "C" }, { true, false, false } },
        { "a repeat takes its first occurrence's decision", { "A", "B", "A", "C" }, { "B" },
            { false, false, false, false } },
        { "a repeat of the last row never gets a line", { "A", "B", "A" }, {},
            { false, true, false } },
        { "empty", {}, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listRowDividers(c.rows, c.selection), c.expected);
        // The one-row rule agrees with the pass over all rows.
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            // Each row is checked on its own, with the selection rebuilt from the set's range.
            const SwiftyListDividerModifier<Rows> row { c.rows, c.rows[i],
                { c.selection.begin(), c.selection.end() } };
            EXPECT_EQ(row.showsDivider(), c.expected[i]) << "row " << i;
        }
    }
    // A row that is not in the list, and an empty list, both get no line.
    EXPECT_FALSE((SwiftyListDividerModifier<Rows> { { "A", "B" }, "X", {} }.showsDivider()))
        << "a row that is not in the list";
    EXPECT_FALSE((SwiftyListDividerModifier<Rows> { {}, "X", {} }.showsDivider()));
    // Any bidirectional range of hashable values.
    const std::list<int> numbers { 1, 2, 3 };
    // A list with an unordered set. Row 3 is selected, so row 2 gets no line, and row 3 is last.
    EXPECT_EQ(listRowDividers(numbers, std::unordered_set<int> { 3 }),
        (std::vector<bool> { true, false, false }));
}

TEST(ListRowDivider, PaintsFourPixelsBelowTheRow)
{
    // A 50 by 40 white canvas at pixel ratio 2.
    QImage image = test::canvas({ 50, 40 }, 2, Qt::white);
    QPainter painter(&image);
    // The first row ends at y 10 and has a line; the second ends at 28 and has none.
    paintListRowDividers(
        painter, { QRectF(0, 0, 50, 10), QRectF(0, 18, 50, 10) }, { true, false }, lightPalette());
    painter.end();
    // The expected line is the divider colour composited over white, which allows for a
    // translucent divider.
    const QColor line = test::over(dividerColor(lightPalette()), Qt::white);
    // The line sits four points below the first row's bottom of 10: y 14.5 is line, 13.5 is still
    // white.
    EXPECT_TRUE(test::colorNear(test::pixelAt(image, 25, 14.5), line, 2));
    EXPECT_TRUE(test::colorNear(test::pixelAt(image, 25, 13.5), Qt::white, 0));
    EXPECT_TRUE(test::colorNear(test::pixelAt(image, 25, 32.5), Qt::white, 0)) << "no line";
}

TEST(GoldenControl, SharesTheWidthByTheGoldenRatio)
{
    const auto [cancellable, primary] = goldenControlWidths(200);
    // The split is 200 / φ ≈ 123.6068 for the primary button, and the remaining 76.3932 for the
    // cancellable one.
    EXPECT_NEAR(cancellable, 76.3932, 1e-9);
    EXPECT_NEAR(primary, 123.6068, 1e-9);
    EXPECT_EQ(goldenControlWidths(0), std::make_pair(0.0, 0.0));

    int cancelled = 0;
    int saved = 0;
    GoldenControl control(
        [&] { ++cancelled; }, QStringLiteral("Cancel"), [&] { ++saved; }, QStringLiteral("Save"));
    control.resize(200, 30);
    control.setAttribute(Qt::WA_DontShowOnScreen);
    control.show();
    // The 76.39 becomes 76, and the primary takes the remaining 124, so together they fill the
    // 200.
    EXPECT_EQ(control.cancellableButton()->geometry(), QRect(0, 0, 76, 30));
    EXPECT_EQ(control.primaryButton()->geometry(), QRect(76, 0, 124, 30));
    EXPECT_TRUE(control.primaryButton()->isFlat());

    QTest::mouseClick(control.cancellableButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(saved, 0);
    QTest::mouseClick(control.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(saved, 1);

    // A zero width leaves both buttons zero wide.
    control.resize(0, 30);
    EXPECT_EQ(control.cancellableButton()->width(), 0);
    EXPECT_EQ(control.primaryButton()->width(), 0);
}

TEST(GoldenControl, ThePopoverContentSize)
{
    EXPECT_EQ(Popover::contentSize().width, 230);
    EXPECT_NEAR(Popover::contentSize().height, 270.14782, 1e-9);
    // The same address on every call, so one stored size is returned by reference.
    EXPECT_EQ(&Popover::contentSize(), &Popover::contentSize());
}

TEST(DebugToggles, EachSliderChangesOnlyItsOwnValue)
{
    const Toggled<double> pair(1.0, 0.5);
    EXPECT_EQ(pair.value(true), 1.0);
    EXPECT_EQ(pair.value(false), 0.5);

    Toggled<double> stored(1.0, 0.5);
    const Binding<Toggled<double>> binding { [&] { return stored; },
        [&](const Toggled<double>& v) { stored = v; } };
    DebugToggledViewRangeValue<double> view("Scale", binding, 0.0, 2.0);
    // The slider runs 0 to 1000 over 0 to 2, so 1.0 becomes 500 and 0.5 becomes 250.
    EXPECT_EQ(view.onSlider()->maximum(), 1000);
    EXPECT_EQ(view.onSlider()->value(), 500);
    EXPECT_EQ(view.offSlider()->value(), 250);

    // 750 of 1000 over 0 to 2 is 1.5; the off value is untouched.
    view.onSlider()->setValue(750);
    EXPECT_EQ(stored, Toggled<double>(1.5, 0.5));
    // 100 gives 0.2, and the on value keeps its 1.5.
    view.offSlider()->setValue(100);
    EXPECT_EQ(stored, Toggled<double>(1.5, 0.2));

    // The bindings alone write back the whole pair, the other element as read.
    offBinding(binding).set(0.9);
    EXPECT_EQ(stored, Toggled<double>(1.5, 0.9));
    EXPECT_EQ(onBinding(binding).get(), 1.5);
}

TEST(DebugToggles, TheAngleViewShowsDegreesAndStoresRadians)
{
    Toggled<Angle> stored(Angle { std::numbers::pi }, Angle { 0 });
    const Binding<Toggled<Angle>> binding { [&] { return stored; },
        [&](const Toggled<Angle>& v) { stored = v; } };
    DebugToggledViewAngleRangeValue<double> view("Rotation", binding, 0.0, 360.0);
    EXPECT_EQ(view.onSlider()->value(), 500) << "180 degrees of 0…360";

    // 250 of 1000 over 0 to 360 is 90 degrees, stored as π/2 radians.
    view.onSlider()->setValue(250); // 90 degrees
    EXPECT_DOUBLE_EQ(stored.values.on.radians, std::numbers::pi / 2);
    EXPECT_EQ(stored.values.off, Angle { 0 });
}

TEST(AssetCatalog, NamesArtworkByNameAndCatalog)
{
    EXPECT_TRUE(AssetCatalog::main().image("AppIcon").has_value());
    EXPECT_FALSE(AssetCatalog::main().image("Missing").has_value());
    AssetCatalog other;
    const ImageResource a { "AppIcon", &AssetCatalog::main() };
    const ImageResource b { "AppIcon", &AssetCatalog::main() };
    const ImageResource elsewhere { "AppIcon", &other };
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ImageResource>()(a), std::hash<ImageResource>()(b));
    // Same name, different catalog: unequal, so a resource's identity includes its catalog.
    EXPECT_NE(a, elsewhere);
    other.registerColor("Accent", Qt::red);
    EXPECT_EQ(other.color("Accent"), QColor(Qt::red));
    EXPECT_EQ((ColorResource { "Accent", &other }), (ColorResource { "Accent", &other }));
}

} // namespace
} // namespace tidemark
