/*
 * Builds a vertical stack of sections ending in a stretch, and keeps its padding and section
 * frames in step with the form style read from the environment. followFormStyle runs on
 * environment changes and on ParentChange events passed in by the ancestry filter. It rereads the
 * style, resets the margins, reframes each direct-child section and then calls the handler.
 * Sections are FormSections, which hide their frame unless the style is grouped.
 */
#include "toolkit/FormPane.hpp"

#include "platform/ui/AncestorEventFilter.hpp"
#include "platform/ui/Environment.hpp"

#include <QEvent>
#include <QGroupBox>
#include <QVBoxLayout>

namespace tidemark {

namespace {

// A section that draws its frame only in the grouped form style. (A style sheet would hide the
// frame too, but it takes the palette's colours from every control inside.)
class FormSection final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

    void setFramed(bool framed)
    {
        if (framed == m_framed)
            return;
        m_framed = framed;
        setFlat(!framed);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // An untitled, unframed section skips the group box's painting entirely; a titled one
        // still paints, flat, so its title shows.
        if (m_framed || !title().isEmpty())
            QGroupBox::paintEvent(event);
    }

private:
    bool m_framed = true;
};

} // namespace

FormPane::FormPane(QWidget* parent)
    : QWidget(parent)
    , m_sections(new QVBoxLayout(this))
{
    m_sections->setSpacing(sectionSpacing);
    // The stretch sits last so the sections gather at the top; each insert goes at count() - 1,
    // just before it.
    m_sections->addStretch(1);
    m_ancestry = new AncestorEventFilter(this, [this](QWidget*, QEvent* event) {
        if (event->type() == QEvent::ParentChange)
            followFormStyle();
    });
    // Read once here so the first padding is right before any change event arrives.
    m_formStyle = environmentValue(this, formStyleKey);
    const int inset = padding(m_formStyle);
    m_sections->setContentsMargins(inset, inset, inset, inset);
}

FormPane::~FormPane()
{
    delete m_ancestry;
}

QGroupBox* FormPane::addSection(const QString& title)
{
    auto* section = new FormSection(title, this);
    section->setAccessibleName(title);
    // Framed from the current style at creation; later changes reach it through followFormStyle.
    frame(section);
    auto* rows = new QVBoxLayout(section);
    rows->setSpacing(6);
    // The stretch stays last.
    m_sections->insertWidget(m_sections->count() - 1, section);
    return section;
}

void FormPane::addContent(QWidget* content)
{
    m_sections->insertWidget(m_sections->count() - 1, content);
}

QVBoxLayout* FormPane::rows(QGroupBox* section)
{
    // Precondition: `section` came from addSection, whose layout is a QVBoxLayout.
    return static_cast<QVBoxLayout*>(section->layout());
}

void FormPane::setFormStyleHandler(std::function<void(std::optional<FormStyle>)> handler)
{
    m_handler = std::move(handler);
}

bool FormPane::event(QEvent* event)
{
    if (isEnvironmentChange(event))
        followFormStyle();
    return QWidget::event(event);
}

void FormPane::frame(QGroupBox* section) const
{
    // Group boxes that are not FormSections are left as they are.
    if (auto* own = dynamic_cast<FormSection*>(section))
        own->setFramed(m_formStyle.has_value());
}

void FormPane::followFormStyle()
{
    const auto style = environmentValue(this, formStyleKey);
    // An unchanged style leaves the margins, the frames and the handler untouched.
    if (style == m_formStyle)
        return;
    m_formStyle = style;
    const int inset = padding(m_formStyle);
    m_sections->setContentsMargins(inset, inset, inset, inset);
    for (auto* section : findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
        frame(section);
    if (m_handler)
        m_handler(m_formStyle);
}

} // namespace tidemark
