#include "onboarding/views/WhatsNewPage.hpp"

#include "onboarding/WhatsNewLayout.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "onboarding/views/StyledLabel.hpp"
#include "onboarding/views/WhatsNewMediaView.hpp"

#include <QVBoxLayout>

namespace tidemark {

namespace {

// The text under a picture takes its whole maximum height, whatever its text needs, so the
// picture above ends at the same line on every page and the page's controls, laid over the
// bottom, sit on the text's plain ground rather than on the picture.
class WhatsNewTextBlock final : public QWidget {
public:
    QSize sizeHint() const override
    {
        return { QWidget::sizeHint().width(), px(WhatsNewLayout::textMaxHeight) };
    }
    // Its height does not follow its width: wrapped text only fills more of it.
    bool hasHeightForWidth() const override { return false; }
};

} // namespace

WhatsNewPage::WhatsNewPage(
    QWidget* media, const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent)
    , m_media(media)
    , m_textBlock(new WhatsNewTextBlock)
{
    setAccessibleName(title);
    auto* text = new QWidget(m_textBlock);
    text->setMaximumWidth(px(WhatsNewLayout::textMaxWidth));
    auto* stack = new QVBoxLayout(text);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(px(WhatsNewLayout::textSpacing));
    auto* titleLabel = new StyledLabel(title, TextStyle::title2, true);
    titleLabel->setWordWrap(true);
    auto* descriptionLabel = new StyledLabel(description, TextStyle::description, false);
    descriptionLabel->setWordWrap(true);
    descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stack->addWidget(titleLabel);
    stack->addWidget(descriptionLabel);
    stack->addStretch(1);

    auto* block = new QVBoxLayout(m_textBlock);
    const int side = px(WhatsNewLayout::textHorizontalPadding);
    const int vertical = px(WhatsNewLayout::textVerticalPadding);
    block->setContentsMargins(side, vertical, side, vertical);
    // Top only: the text takes the width it is given (up to its maximum, from the leading
    // edge), so a wrapped description gets the lines it needs.
    block->addWidget(text, 0, Qt::AlignTop);
    m_textBlock->setMaximumHeight(px(WhatsNewLayout::textMaxHeight));
    m_textBlock->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_media, 1);
    layout->addWidget(m_textBlock);
}

QWidget* makeWhatsNewRedesign()
{
    const auto page = WhatsNewPicturePage::redesign;
    return new WhatsNewPage(new WhatsNewMediaView(page), tableText("WhatsNew", "redesign_title"),
        tableText("WhatsNew", "redesign_description"));
}

QWidget* makeWhatsNewAppleRemindersList()
{
    const auto page = WhatsNewPicturePage::remindersList;
    return new WhatsNewPage(new WhatsNewMediaView(page),
        tableText("WhatsNew", "reminders_sync_list_title"),
        tableText("WhatsNew", "reminders_sync_list_description"));
}

} // namespace tidemark
