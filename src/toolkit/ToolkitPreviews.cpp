/*
 * Builds the sample views the preview gallery shows for the toolkit's own widgets and registers
 * them by name. registerToolkitPreviews adds one entry per widget type, each holding captioned
 * factories. Every factory is a lambda that builds a fresh, parentless widget tree each time it is
 * called, so the registry can make a view as often as it needs. The helpers above it assemble
 * those trees: rows of alert buttons on material, labelled forms, clocks and a film strip of a
 * clock animation.
 */
#include "toolkit/ToolkitPreviews.hpp"

#include "platform/foundation/StringTables.hpp"
#include "platform/ui/ManualFrameClock.hpp"
#include "toolkit/AlertButtonStyle.hpp"
#include "toolkit/AlertContentView.hpp"
#include "toolkit/AnimationObserverTest.hpp"
#include "toolkit/AppIcon.hpp"
#include "toolkit/Availability.hpp"
#include "toolkit/ClockFace.hpp"
#include "toolkit/ClockView.hpp"
#include "toolkit/DebugToggledViewAngleRangeValue.hpp"
#include "toolkit/DebugToggledViewRangeValue.hpp"
#include "toolkit/DropShadow.hpp"
#include "toolkit/DropShadowView.hpp"
#include "toolkit/EditingViewModifier.hpp"
#include "toolkit/GoldenControl.hpp"
#include "toolkit/LabeledContent.hpp"
#include "toolkit/ListRowDivider.hpp"
#include "toolkit/MaterialView.hpp"
#include "toolkit/PreviewRegistry.hpp"
#include "toolkit/UIElementPreview.hpp"
#include "toolkit/VisualEffectBorderViewModifier.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include <cmath>
#include <memory>
#include <numbers>
#include <set>

namespace tidemark {

namespace {

// Looks up `key` in the string table `table` and turns the result into a QString, so button
// captions in the previews show the localised text rather than the key.
QString text(const char* table, const char* key)
{
    return QString::fromStdString(localized(table, key));
}

// Shared by the button row's material and by the sample card's shadow, material and border, so all
// their rounded corners coincide.
constexpr double cardCornerRadius = 12;

// A strip of material behind a few alert buttons, so the default button's accent has
// something to tint. `focused`: the button (0 cancel, 1 destructive, 2 the default) Tab has
// reached, if any.
QWidget* makeButtonRow(double progress, bool enabled, bool pressed, int focused = -1)
{
    // The row has no parent, so whoever calls the factory owns it; adding the buttons to the
    // layout reparents them to the row.
    auto* row = new QWidget;
    visualEffectBackground(row, Material::popover, BlendingMode::withinWindow)
        ->setCornerRadius(cardCornerRadius);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto* cancel = new QPushButton(text("Controls", "cancel_label"));
    setButtonRole(cancel, ButtonRole::cancel);
    auto* remove = new QPushButton(text("Localizable", "Destructive"));
    setButtonRole(remove, ButtonRole::destructive);
    auto* save = new QPushButton(text("Controls", "save_label"));
    save->setDefault(true);
    // Indexed by `focused`: 0, 1 and 2 name cancel, remove and save, and -1 matches none; callers
    // pass only -1 to 2.
    const QPushButton* buttons[] = { cancel, remove, save };
    for (QPushButton* button : { cancel, remove, save }) {
        // Every button gets the same progress, enabled and pressed state, so one preview shows the
        // three roles side by side in one state. Tab-only focus keeps a mouse click in the gallery
        // from moving the focus.
        AlertButtonStyle::apply(button, progress);
        button->setEnabled(enabled);
        button->setDown(pressed);
        button->setFocusPolicy(Qt::TabFocus);
        layout->addWidget(button);
        // The focus is only requested here; it is given when the row is shown, by the filter
        // previewKeyboardFocus installs on the button.
        if (focused >= 0 && buttons[focused] == button)
            previewKeyboardFocus(button);
    }
    return row;
}

// A list of five rows with the second selected and the lines between them.
class DividerSample final : public QWidget {
public:
    // Five rows of 20 px, each followed by an 8 px gap, need 5 × 28 = 140 px of height.
    DividerSample() { setMinimumSize(200, int(m_rows.size()) * (rowHeight + gap)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        std::vector<QRectF> frames;
        // Row i starts at y = i × 28, so the selected second row spans 28 to 48.
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            const QRectF frame(8, double(i) * (rowHeight + gap), width() - 16, rowHeight);
            frames.push_back(frame);
            if (m_selection.contains(m_rows[i])) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(palette().color(QPalette::Highlight));
                // The highlight reaches 4 px sideways and 2 px up and down beyond the row's frame,
                // into the gap, with 5 px corners.
                painter.drawRoundedRect(frame.adjusted(-4, -2, 4, 2), 5, 5);
            }
            painter.setPen(m_selection.contains(m_rows[i])
                    ? palette().color(QPalette::HighlightedText)
                    : palette().color(QPalette::WindowText));
            painter.drawText(
                frame, Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(m_rows[i]));
        }
        // Drawn after every row so the lines lie on top of highlights and text; the selection is
        // passed along, so which lines appear can depend on it, while `frames` gives their
        // positions.
        paintListRowDividers(painter, frames, listRowDividers(m_rows, m_selection), palette());
    }

private:
    static constexpr int rowHeight = 20;
    static constexpr int gap = 8;
    std::vector<std::string> m_rows { "Water the plants", "Call Ada", "Book the ferry",
        "Return the library books", "Stretch" };
    std::set<std::string> m_selection { "Call Ada" };
};

QWidget* makeLabeledForm(bool fallback)
{
    auto* form = new QWidget;
    // Sets the preview's availability version to 12.0.0 for this form and its children, so
    // LabeledContent takes the path meant for that system; the "own row" preview passes true.
    if (fallback)
        setEnvironmentValue(form, availablePreviewVersionKey, OperatingSystemVersion { 12, 0, 0 });
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new LabeledContent(new QLabel(QStringLiteral("1.2.5 (125)")), QStringLiteral("Version")));
    layout->addWidget(
        new LabeledContent(new QLineEdit(QStringLiteral("Tidemark")), QStringLiteral("Name")));
    return form;
}

QWidget* fixedSize(QWidget* widget, int width, int height)
{
    widget->setFixedSize(width, height);
    return widget;
}

// One full turn in radians; every hand angle below is a fraction of it, counted from twelve.
constexpr double turn = 2 * std::numbers::pi;

// A clock at ten past ten in the proportions of the list-item icon.
QWidget* makeClock(int width, int height)
{
    // Hour hand at (10 + 10/60) / 12 ≈ 0.847 turn, just past the ten; minute hand at 10/60 ≈ 0.167
    // turn, on the two. The film strip reuses the same hand sizes, 17.15 and 4, and 20.5 and 4.
    auto* clock = new ClockView(8, { Angle { (10 + 10.0 / 60) / 12 * turn }, 17.15, 4 },
        { Angle { 10.0 / 60 * turn }, 20.5, 4 });
    clock->setFixedSize(width, height);
    return clock;
}

// The minute hand springing from twelve to a quarter past: a clock on a frame clock of its
// own, stopped every 50 ms for 0.75 s and once at rest; each frame is a clock of its own
// showing the hands as they stood, with the time under it.
class ClockFilmStrip final : public QWidget {
public:
    ClockFilmStrip()
    {
        constexpr int side = 49;
        const ClockHand hour { Angle { 0.75 * turn }, 17.15, 4 };
        const ClockHand minuteFrom { Angle { 0 }, 20.5, 4 };
        // A frame clock that moves only when told to, so the spring's progress depends on the
        // steps taken here and not on real time.
        ManualFrameClock frames;
        ClockFace spring(8, hour, minuteFrom, &frames);
        // Gives the minute hand a target of a quarter turn; the hour hand stays at 0.75 turn, on
        // the nine.
        spring.setMinute({ Angle { 0.25 * turn }, 20.5, 4 });
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto addFrame = [&](const QString& caption) {
            auto* cell = new QWidget;
            auto* column = new QVBoxLayout(cell);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(2);
            // Each frame's view is built from the angles the face reports at that moment, so every
            // frame shows a different instant.
            auto* clock = new ClockView(
                8, { spring.hourAngle(), 17.15, 4 }, { spring.minuteAngle(), 20.5, 4 });
            clock->setFixedSize(side, side);
            column->addWidget(clock, 0, Qt::AlignHCenter);
            auto* label = new QLabel(caption);
            label->setAlignment(Qt::AlignHCenter);
            column->addWidget(label);
            layout->addWidget(cell);
        };
        constexpr double step = 0.05;
        // Sixteen frames, captioned 0.00 s to 0.75 s; each is taken before the clock advances, so
        // the first shows the hands before any step.
        for (int i = 0; i <= 15; ++i) {
            char caption[16];
            std::snprintf(caption, sizeof caption, "%.2f s", i * step);
            addFrame(QString::fromLatin1(caption));
            frames.advance(step);
        }
        // Lets the spring finish however long that takes, for the final frame at rest.
        frames.runUntilIdle();
        addFrame(QStringLiteral("at rest"));
    }
};

} // namespace

QWidget* makeSampleCard()
{
    // The 16 px margin on every side leaves room for the shadow's 8 px blur, shifted 2 px down,
    // which the surface's edge would otherwise cut off.
    const int margin = 16;
    const Size size = Popover::contentSize();
    auto* surface = new QWidget;
    surface->setFixedSize(int(size.width) + 2 * margin, int(size.height) + 2 * margin);
    auto* card = new QWidget(surface);
    card->setGeometry(margin, margin, int(size.width), int(size.height));
    addDropShadow(card, cardCornerRadius, Shadow { QColor(0, 0, 0, 64), 8, QPointF(0, 2) });
    visualEffectBackground(card, Material::popover, BlendingMode::behindWindow)
        ->setCornerRadius(cardCornerRadius);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 14, 14, 14);
    auto* title = new QLabel(text("Localizable", "reminder_notification_title"));
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* cancel = new QPushButton(text("Controls", "cancel_label"));
    auto* save = new QPushButton(text("Controls", "save_label"));
    save->setDefault(true);
    // Stretch factor 1 each, so Cancel and Save split the row's width equally; both are drawn at
    // full progress.
    for (QPushButton* button : { cancel, save }) {
        AlertButtonStyle::apply(button, 1);
        buttons->addWidget(button, 1);
    }
    layout->addLayout(buttons);
    new VisualEffectBorderViewModifier(card, 1, cardCornerRadius, 1);
    return surface;
}

void registerToolkitPreviews(PreviewRegistry& registry)
{
    // Each entry is a type name with its captioned factories; the rows run from progress 1 down to
    // 0, then pressed, disabled and each button in turn holding the keyboard focus.
    registry.add({ "AlertButtonStyle",
        {
            { "progress 1", [] { return makeButtonRow(1, true, false); } },
            { "progress 0.5", [] { return makeButtonRow(0.5, true, false); } },
            { "progress 0", [] { return makeButtonRow(0, true, false); } },
            { "pressed", [] { return makeButtonRow(1, true, true); } },
            { "disabled", [] { return makeButtonRow(1, false, false); } },
            { "keyboard focus on Cancel", [] { return makeButtonRow(1, true, false, 0); } },
            { "keyboard focus on the destructive button",
                [] { return makeButtonRow(1, true, false, 1); } },
            { "keyboard focus on the default button",
                [] { return makeButtonRow(1, true, false, 2); } },
        } });
    registry.add({ "MaterialView", { { "card", [] { return makeSampleCard(); } } } });
    registry.add({ "EditingViewModifier",
        {
            { "editing",
                [] {
                    return new EditingViewModifier(
                        new QLabel(QStringLiteral("in 25 minutes")), true, QColor(), true);
                } },
            { "not editing",
                [] {
                    return new EditingViewModifier(
                        new QLabel(QStringLiteral("in 25 minutes")), false, QColor(), true);
                } },
        } });
    registry.add({ "LabeledContent",
        {
            { "form row", [] { return makeLabeledForm(false); } },
            { "own row", [] { return makeLabeledForm(true); } },
        } });
    // Both actions are empty lambdas: the preview shows only how the control looks, at a fixed 200
    // px width.
    registry.add({ "GoldenControl_Previews", { { "Cancel and Save", [] {
                                                    auto* control = new GoldenControl([] {},
                                                        text("Localizable", "Cancel"), [] {},
                                                        text("Localizable", "Save"));
                                                    control->setFixedWidth(200);
                                                    return control;
                                                } } } });
    registry.add({ "AppIcon",
        {
            { "square", [] { return fixedSize(new AppIcon, 64, 64); } },
            { "stretched", [] { return fixedSize(new AppIcon, 96, 48); } },
        } });
    registry.add({ "DebugToggledView",
        {
            { "range",
                [] {
                    // The getter and setter share this pair through the shared pointer, so a value
                    // set from the view is the one read back, and the pair lives as long as either
                    // lambda does.
                    auto pair = std::make_shared<Toggled<double>>(1.0, 0.5);
                    return new DebugToggledViewRangeValue<double>("Scale",
                        { [pair] { return *pair; },
                            [pair](const Toggled<double>& v) { *pair = v; } },
                        0.0, 2.0);
                } },
            { "angle",
                [] {
                    auto pair
                        = std::make_shared<Toggled<Angle>>(Angle { std::numbers::pi }, Angle { 0 });
                    // The angle pair starts at π and 0 radians, while the slider's range is given
                    // as 0 to 360.
                    return new DebugToggledViewAngleRangeValue<double>("Rotation",
                        { [pair] { return *pair; },
                            [pair](const Toggled<Angle>& v) { *pair = v; } },
                        0.0, 360.0);
                } },
        } });
    registry.add({ "SwiftyListDividerModifier",
        { { "second row selected", [] { return new DividerSample; } } } });
    registry.add({ "ClockView",
        {
            { "ten past ten", [] { return makeClock(49, 49); } },
            { "wide frame: the face a circle of the height", [] { return makeClock(98, 49); } },
            { "minute hand springing to a quarter past", [] { return new ClockFilmStrip; } },
        } });
    registry.add({ "AnimationProgressTest_Previews",
        {
            { "at the start", [] { return animationProgressTestPreview(0); } },
            { "2.5 s into the run", [] { return animationProgressTestPreview(2.5); } },
            { "4 s into the run: past halfway", [] { return animationProgressTestPreview(4); } },
            { "done", [] { return animationProgressTestPreview(5); } },
        } });
    registry.add({ "AlertContentView",
        {
            { "text", [] { return new AlertContentView; } },
            { "alert",
                [] {
                    QMessageBox* alert = AlertContentView::makeAlert();
                    // Qt::Widget replaces the dialog's window flags, so the message box sits
                    // inside the gallery as a child instead of opening a window of its own;
                    // filling its background keeps it opaque there.
                    alert->setWindowFlags(Qt::Widget);
                    alert->setAutoFillBackground(true);
                    // Gives the lambda the return type QWidget*, the same type the other factories
                    // return.
                    return static_cast<QWidget*>(alert);
                } },
        } });
}

} // namespace tidemark
