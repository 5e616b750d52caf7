// The gallery draws each view at its own size, whatever the screen it runs on: every
// word-wrapped text gets the height its lines take at the width it is given, also where the
// view is taller or wider than two thirds of the screen (the bound QWidget::adjustSize keeps a
// window within) and on a screen of device pixel ratio 2, whose logical size is half its
// pixels. (The ctest cases run this program twice: as it is, and with QT_SCALE_FACTOR=2.)
#include "previews/Gallery.hpp"
#include "notifications/views/NotificationSettingsPreviews.hpp"
#include "toolkit/PreviewRegistry.hpp"
#include "toolkit/UIElementPreview.hpp"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace tidemark {
namespace {

using previews::devicePixelRatios;
using previews::renderWidget;

std::string describe(const QRect& rect)
{
    std::ostringstream out;
    out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
    return out.str();
}

// Every shown label of `window` holds its text: a word-wrapped one is as high as its lines at
// its width, the lines its style draws fit its contents, and no ancestor cuts it off.
void expectEveryLabelHoldsItsText(const QWidget* window)
{
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        SCOPED_TRACE(label->text().toStdString());
        const QRect contents = label->contentsRect();
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << "at a width of " << label->width();
            const QRect lines = QFontMetrics(label->font())
                                    .boundingRect(contents,
                                        int(label->alignment()) | Qt::TextWordWrap, label->text());
            EXPECT_LE(lines.height(), contents.height())
                << "the lines take " << describe(lines) << " in " << describe(contents);
        } else {
            EXPECT_GE(label->width(), label->minimumSizeHint().width());
        }
        // Each ancestor up to the window shows the label whole.
        for (const QWidget* inner = label; inner != window; inner = inner->parentWidget()) {
            const QWidget* outer = inner->parentWidget();
            const QRect placed(label->mapTo(outer, QPoint(0, 0)), label->size());
            EXPECT_TRUE(outer->rect().contains(placed))
                << "at " << describe(placed) << " in " << outer->metaObject()->className() << " of "
                << describe(outer->rect());
        }
    }
}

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
        expectEveryLabelHoldsItsText(window.get());
        window->hide();
    }
}

// The pane's states hold texts of three lines and more (why a program of the desktop's
// settings did not open), under buttons and beside other rows, in every variant of the
// preview harness.
TEST(Gallery, EveryStateOfTheNotificationPaneShowsEachLineOfItsTexts)
{
    PreviewRegistry registry;
    registerNotificationSettingsPreviews(registry);
    ASSERT_FALSE(registry.providers().empty());
    for (const PreviewProvider& provider : registry.providers()) {
        for (const PreviewState& state : provider.states) {
            const UIElementPreview preview(state.make);
            for (const PreviewVariant& variant : preview.variants()) {
                for (const double ratio : devicePixelRatios) {
                    SCOPED_TRACE(state.name + ", " + variant.identifier + " at ratio "
                        + std::to_string(int(ratio)));
                    std::unique_ptr<QWidget> widget(preview.make(variant));
                    renderWidget(widget.get(), ratio);
                    expectEveryLabelHoldsItsText(widget.get());
                }
            }
        }
    }
}

} // namespace
} // namespace tidemark
