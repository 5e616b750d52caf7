// The gallery draws each view at its own size, whatever the screen it runs on: every
// word-wrapped text gets the height its lines take at the width it is given, also where the
// view is taller or wider than two thirds of the screen (the bound QWidget::adjustSize keeps a
// window within) and on a screen of device pixel ratio 2, whose logical size is half its
// pixels. (The ctest cases run this program twice: as it is, and with QT_SCALE_FACTOR=2.)
#include "previews/Gallery.hpp"
#include "entry/views/ScrollEntryPreviews.hpp"
#include "menubar/views/PopoverTaskListsPreviews.hpp"
#include "notifications/views/NotificationSettingsPreviews.hpp"
#include "support/LabelFit.hpp"
#include "support/TestMainQueue.hpp"
#include "toolkit/PreviewRegistry.hpp"
#include "toolkit/UIElementPreview.hpp"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace tidemark {
namespace {

using previews::devicePixelRatios;
using previews::renderWidget;

TEST(Gallery, AWindowLargerThanTwoThirdsOfItsScreenKeepsAllOfItsText)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    // One line wider than the screen, which no wrapping may shorten.
    QString wide = QStringLiteral("A line that does not wrap");
    while (QFontMetrics(window->font()).horizontalAdvance(wide) <= screen.width())
        wide += QStringLiteral(", and goes on");
    auto* unwrapped = new QLabel(wide);
    layout->addWidget(unwrapped);
    // Wrapped paragraphs, together higher than the screen.
    const QString paragraph = QStringLiteral(
        "A paragraph long enough to take several lines at the width the line above gives it, "
        "whose every line must be shown, the last as much as the first, wherever it stands.");
    std::vector<QLabel*> paragraphs;
    int height = 0;
    while (height <= screen.height()) {
        auto* label = new QLabel(paragraph);
        label->setWordWrap(true);
        layout->addWidget(label);
        paragraphs.push_back(label);
        height += QFontMetrics(label->font()).lineSpacing() * 2;
    }

    for (const double ratio : devicePixelRatios) {
        SCOPED_TRACE("ratio " + std::to_string(int(ratio)));
        const QImage image = renderWidget(window.get(), ratio);
        EXPECT_GE(window->width(), window->sizeHint().width());
        EXPECT_GE(window->height(), window->heightForWidth(window->width()));
        EXPECT_EQ(image.size(), window->size() * ratio);
        EXPECT_GE(unwrapped->width(), unwrapped->sizeHint().width()) << "the line is cut";
        EXPECT_GT(window->height(), screen.height());
        test::expectEveryLabelHoldsItsText(window.get());
        window->hide();
    }
}

// Every state the views of `registerViews` register, in every variant of the preview harness
// (the default and the largest text size among them) and at each ratio, shows each line of
// its texts.
void expectEveryStateHoldsItsTexts(void (*registerViews)(PreviewRegistry&))
{
    PreviewRegistry registry;
    registerViews(registry);
    ASSERT_FALSE(registry.providers().empty());
    for (const PreviewProvider& provider : registry.providers()) {
        for (const PreviewState& state : provider.states) {
            const UIElementPreview preview(state.make);
            for (const PreviewVariant& variant : preview.variants()) {
                for (const double ratio : devicePixelRatios) {
                    SCOPED_TRACE(provider.name + ", " + state.name + ", " + variant.identifier
                        + " at ratio " + std::to_string(int(ratio)));
                    std::unique_ptr<QWidget> widget(preview.make(variant));
                    renderWidget(widget.get(), ratio);
                    test::drainMainQueue();
                    test::expectEveryLabelHoldsItsText(widget.get());
                }
            }
        }
    }
}

// The pane's states hold texts of three lines and more (why a program of the desktop's
// settings did not open), under buttons and beside other rows.
TEST(Gallery, EveryStateOfTheNotificationPaneShowsEachLineOfItsTexts)
{
    expectEveryStateHoldsItsTexts(registerNotificationSettingsPreviews);
}

// In place of the list, within the popover's fixed size, what stands in the way of the task
// lists: a heading, the folder looked in (of any length) and a paragraph of help.
TEST(Gallery, ThePopoversTaskListsHintsShowEachLineOfTheirTexts)
{
    expectEveryStateHoldsItsTexts(registerPopoverTaskListsPreviews);
}

// The scroll entry's card in each step of its opening and collapse, and open with the
// reason it cannot save (several lines at the largest text size) above its buttons.
TEST(Gallery, EveryStateOfTheScrollEntryCardShowsEachLineOfItsTexts)
{
    expectEveryStateHoldsItsTexts(registerScrollEntryPreviews);
}

} // namespace
} // namespace tidemark
