/*
 * Lists the ways a view is previewed and builds each one. variants() gives a standard and a
 * dark-palette variant, then one per localisation and one per text size, in that order. make()
 * wraps a fresh view from the factory in a widget whose palette, locale or font carries the
 * variant, which Qt passes on to the child. The helpers name and scale content size categories and
 * name locales through ICU, and previewKeyboardFocus lets a factory ask for a focused state that
 * takes effect once the preview is shown.
 */
#include "toolkit/UIElementPreview.hpp"

#include "platform/ui/ColorScheme.hpp"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QVBoxLayout>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tidemark {

std::string contentSizeCategoryName(ContentSizeCategory category)
{
    switch (category) {
    case ContentSizeCategory::extraSmall:
        return "extraSmall";
    case ContentSizeCategory::small:
        return "small";
    case ContentSizeCategory::medium:
        return "medium";
    case ContentSizeCategory::large:
        return "large";
    case ContentSizeCategory::extraLarge:
        return "extraLarge";
    case ContentSizeCategory::extraExtraLarge:
        return "extraExtraLarge";
    case ContentSizeCategory::extraExtraExtraLarge:
        return "extraExtraExtraLarge";
    }
    // Reached only for a value outside the enumerators; falls back to the default category's name.
    return "large";
}

double contentSizeScale(ContentSizeCategory category)
{
    // Body text of 14, 15, 16, 17 (the default), 19, 21 and 23 points.
    switch (category) {
    case ContentSizeCategory::extraSmall:
        // Each factor is the category's body size over 17 points: extraSmall gives 14/17 ≈ 0.82,
        // so a 13 pt font becomes about 10.7 pt.
        return 14.0 / 17;
    case ContentSizeCategory::small:
        return 15.0 / 17;
    case ContentSizeCategory::medium:
        return 16.0 / 17;
    case ContentSizeCategory::large:
        return 1;
    case ContentSizeCategory::extraLarge:
        return 19.0 / 17;
    case ContentSizeCategory::extraExtraLarge:
        return 21.0 / 17;
    case ContentSizeCategory::extraExtraExtraLarge:
        return 23.0 / 17;
    }
    return 1;
}

std::vector<std::string> bundleLocalizations()
{
    return { "en" };
}

std::vector<std::string> previewLocalizations(const std::vector<std::string>& names)
{
    std::vector<std::string> result;
    for (const std::string& name : names) {
        // Drops only the exact name "base"; the order of the other names, and any duplicates among
        // them, are kept.
        if (name != "base")
            result.push_back(name);
    }
    return result;
}

std::string localeDisplayName(const std::string& identifier)
{
    icu::UnicodeString name;
    // ICU spells the name in the default locale's language: with an English default, "fr" becomes
    // "French".
    icu::Locale(identifier.c_str()).getDisplayName(icu::Locale::getDefault(), name);
    std::string text;
    name.toUTF8String(text);
    // When ICU gives back the identifier itself, it had no better name, and an empty string stands
    // for that.
    return text == identifier ? std::string() : text;
}

std::vector<ContentSizeCategory> UIElementPreview::defaultDynamicTypeSizes()
{
    return { ContentSizeCategory::extraSmall, ContentSizeCategory::large,
        ContentSizeCategory::extraExtraExtraLarge };
}

UIElementPreview::UIElementPreview(Factory viewToPreview,
    std::vector<ContentSizeCategory> dynamicTypeSizes, std::vector<std::string> localizations)
    : m_viewToPreview(std::move(viewToPreview))
    , m_dynamicTypeSizes(std::move(dynamicTypeSizes))
    , m_localizations(std::move(localizations))
{
}

std::vector<PreviewVariant> UIElementPreview::variants() const
{
    using Kind = PreviewVariant::Kind;
    std::vector<PreviewVariant> result;
    result.push_back(
        { Kind::standard, "Default preview 1", "default", {}, ContentSizeCategory::large, false });
    result.push_back({ Kind::darkMode, "Dark Mode", "dark", {}, ContentSizeCategory::large, true });
    // With the defaults this gives six variants, identified as default, dark, locale-en,
    // size-extraSmall, size-large and size-extraExtraExtraLarge.
    for (const std::string& locale : m_localizations) {
        result.push_back({ Kind::locale, localeDisplayName(locale), "locale-" + locale, locale,
            ContentSizeCategory::large, false });
    }
    for (const ContentSizeCategory size : m_dynamicTypeSizes) {
        const std::string name = contentSizeCategoryName(size);
        result.push_back({ Kind::textSize, name, "size-" + name, {}, size, false });
    }
    return result;
}

QWidget* UIElementPreview::make(const PreviewVariant& variant) const
{
    auto* wrapper = new QWidget;
    auto* layout = new QVBoxLayout(wrapper);
    switch (variant.kind) {
    case PreviewVariant::Kind::standard:
        break;
    case PreviewVariant::Kind::darkMode:
        wrapper->setPalette(darkPalette());
        break;
    case PreviewVariant::Kind::locale:
        wrapper->setLocale(QLocale(QString::fromStdString(variant.locale)));
        break;
    case PreviewVariant::Kind::textSize: {
        QFont font = wrapper->font();
        // Scales the wrapper's own size; the view inside takes this font from the wrapper unless
        // it sets one of its own.
        font.setPointSizeF(font.pointSizeF() * contentSizeScale(variant.textSize));
        wrapper->setFont(font);
        break;
    }
    }
    // True only for Dark Mode, so the dark window colour shows behind that variant's view.
    wrapper->setAutoFillBackground(variant.paintsBackground);
    // An empty factory leaves an empty wrapper rather than failing.
    if (QWidget* view = m_viewToPreview ? m_viewToPreview() : nullptr)
        layout->addWidget(view);
    return wrapper;
}

namespace {

// Gives its parent the focus each time the parent is shown.
class KeyboardFocusOnShow final : public QObject {
public:
    // Parented to the target, so the filter is deleted together with it.
    explicit KeyboardFocusOnShow(QWidget* target)
        : QObject(target)
        , m_target(target)
    {
        target->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_target && event->type() == QEvent::Show) {
            // The mark Qt sets on a window when Tab moves the focus in it: styles show the
            // focus only where it is set.
            QWidget* window = m_target->window();
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            m_target->setFocus(Qt::TabFocusReason);
            // Previews are drawn, never put on a screen, where a window would become active:
            // the application is told so itself, and hands the focus to `target`.
            QApplication::setActiveWindow(window);
        }
        // Never consumes the event, so the widget is shown as usual, and the focus is taken again
        // on every later show.
        return false;
    }

private:
    QWidget* m_target;
};

} // namespace

void previewKeyboardFocus(QWidget* target)
{
    new KeyboardFocusOnShow(target);
}

} // namespace tidemark
