/*
 * Formats the span between two dates, or a time interval measured from a fixed UTC reference, as
 * text such as "1 hr, 2 min" or "1:02:03". DateComponentsFormatter::format splits the span into
 * the allowed units: years and months by calendar arithmetic, smaller units by fixed numbers of
 * seconds. It then collapses a leading single unit, drops zero units by the zero-formatting flags
 * and cuts to the unit limit. Positional style is written here. Other styles try a plain English
 * writer first and otherwise go to ICU, through per-thread caches of MeasureWriter, list and
 * spell-out formatters. Approximation or time-remaining phrases and sentence capitalization are
 * applied last.
 */
#include "platform/foundation/DateComponentsFormatter.hpp"

#include "platform/foundation/StringTables.hpp"

#include <unicode/decimfmt.h>
#include <unicode/listformatter.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numberformatter.h>
#include <unicode/rbnf.h>
#include <unicode/uchar.h>
#include <unicode/unum.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace tidemark {

namespace {

using Unit = DateComponentsFormatter::Unit;
using Style = DateComponentsFormatter::UnitsStyle;
using Zero = DateComponentsFormatter::ZeroFormattingBehavior;

// Seconds in a unit of fixed length (weeks and smaller); 0 for months and years.
constexpr double fixedLength(Unit unit)
{
    // Weeks count as a fixed seven days, so week counts come from the seconds left after calendar
    // months, not from calendar weeks.
    switch (unit) {
    case Unit::weekOfMonth:
        return 7 * 86400.0;
    case Unit::day:
        return 86400.0;
    case Unit::hour:
        return 3600.0;
    case Unit::minute:
        return 60.0;
    case Unit::second:
        return 1.0;
    default:
        return 0.0;
    }
}

// Unit::second and any unit not listed here map to seconds.
icu::MeasureUnit measureUnit(Unit unit)
{
    switch (unit) {
    case Unit::year:
        return icu::MeasureUnit::getYear();
    case Unit::month:
        return icu::MeasureUnit::getMonth();
    case Unit::weekOfMonth:
        return icu::MeasureUnit::getWeek();
    case Unit::day:
        return icu::MeasureUnit::getDay();
    case Unit::hour:
        return icu::MeasureUnit::getHour();
    case Unit::minute:
        return icu::MeasureUnit::getMinute();
    default:
        return icu::MeasureUnit::getSecond();
    }
}

// True only when every bit of `flag` is set in `behavior`, so a flag made of several bits counts
// only when all of them are present.
bool has(Zero behavior, Zero flag)
{
    return (static_cast<unsigned>(behavior) & static_cast<unsigned>(flag))
        == static_cast<unsigned>(flag);
}

// One counted unit in format; the last field can carry a fraction only when fractional units are
// allowed.
struct Field {
    Unit unit;
    double value; // whole, except a fractional last unit
};

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

// Whole values below 9e15 become int64, so ICU writes them as integers and picks plural forms from
// an integer; 9e15 stays under 2^53, where doubles still hold every integer exactly. For example,
// 2.0 becomes int64 2, while 1.5 or 1e16 stay double.
icu::Formattable formattable(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 9e15)
        return icu::Formattable(static_cast<int64_t>(value));
    return icu::Formattable(value);
}

// Row index into the per-unit tables (m_formatters and the English name tables), from year 0 to
// second 6; any other unit shares second's row, matching measureUnit.
constexpr int unitIndex(Unit unit)
{
    switch (unit) {
    case Unit::year:
        return 0;
    case Unit::month:
        return 1;
    case Unit::weekOfMonth:
        return 2;
    case Unit::day:
        return 3;
    case Unit::hour:
        return 4;
    case Unit::minute:
        return 5;
    default:
        return 6;
    }
}
constexpr int unitCount = 7;

// Any width other than wide or narrow becomes short; listWidth below maps the same way.
UNumberUnitWidth unitWidth(UMeasureFormatWidth width)
{
    switch (width) {
    case UMEASFMT_WIDTH_WIDE:
        return UNUM_UNIT_WIDTH_FULL_NAME;
    case UMEASFMT_WIDTH_NARROW:
        return UNUM_UNIT_WIDTH_NARROW;
    default:
        return UNUM_UNIT_WIDTH_SHORT;
    }
}

UListFormatterWidth listWidth(UMeasureFormatWidth width)
{
    switch (width) {
    case UMEASFMT_WIDTH_WIDE:
        return ULISTFMT_WIDTH_WIDE;
    case UMEASFMT_WIDTH_NARROW:
        return ULISTFMT_WIDTH_NARROW;
    default:
        return ULISTFMT_WIDTH_SHORT;
    }
}

// Writes amounts of time units in one locale and width, as ICU's MeasureFormat does, but
// fast when used again. MeasureFormat builds a number formatter for the unit on every call
// and formats with it once, so the formatter never gets to prepare itself; here the
// formatters with their units are kept and reused.
class MeasureWriter {
public:
    MeasureWriter(const icu::Locale& locale, UMeasureFormatWidth width, UErrorCode& status)
        : m_unitWidth(unitWidth(width))
    {
        // The number formats MeasureFormat uses: the locale's decimal format for the last
        // amount (or the only one), and the same cut to whole numbers, rounding down, for
        // the amounts before it.
        m_number.reset(icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
        m_whole.reset(icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
        // On failure the half-built writer is thrown away by IcuFormatters::find, which checks
        // status after building.
        if (U_FAILURE(status))
            return;
        // Amounts before the last are cut to whole numbers rounding down, e.g. 2.7 is written "2";
        // the rounding mode is set only when ICU gave a DecimalFormat.
        m_whole->setMaximumFractionDigits(0);
        auto* wholeDecimal = dynamic_cast<icu::DecimalFormat*>(m_whole.get());
        if (wholeDecimal)
            wholeDecimal->setRoundingMode(icu::DecimalFormat::kRoundDown);
        // When either format is not a DecimalFormat, m_fallback is set and m_list stays null, so
        // every later write goes through MeasureFormat.
        if (!wholeDecimal || !dynamic_cast<icu::DecimalFormat*>(m_number.get())) {
            // Numbers written by rules (some numbering systems): MeasureFormat's own way.
            m_fallback = std::make_unique<icu::MeasureFormat>(locale, width, status);
            return;
        }
        // The list MeasureFormat joins amounts with: of units, in the same width.
        m_list.reset(icu::ListFormatter::createInstance(
            locale, ULISTFMT_TYPE_UNITS, listWidth(width), status));
    }

    // One amount with its unit; `position` receives the first place of its field.
    void write(Unit unit, const icu::Formattable& amount, bool whole, icu::UnicodeString& appendTo,
        icu::FieldPosition& position, UErrorCode& status)
    {
        if (U_FAILURE(status))
            return;
        if (m_fallback) {
            const icu::Measure measure(amount, measureUnit(unit).clone(), status);
            if (U_FAILURE(status))
                return;
            if (whole) {
                // Only reached inside a list, which the fallback writes as a whole.
                status = U_INTERNAL_PROGRAM_ERROR;
                return;
            }
            m_fallback->formatMeasures(&measure, 1, appendTo, position, status);
            return;
        }
        // Null, with status set, when no number formatter can be derived for the unit.
        auto* formatter = numberFormatter(unit, whole, status);
        if (!formatter)
            return;
        const icu::number::FormattedNumber formatted
            = formatter->formatDouble(amount.getDouble(status), status);
        if (U_FAILURE(status))
            return;
        // The first place of the field asked for, or 0 to 0 when the number has none.
        position.setBeginIndex(0);
        position.setEndIndex(0);
        // Only a caller asking for a field pays for the lookup. Offsets are shifted by appendTo's
        // current length because the number is appended after the existing text: with "ab" already
        // there, a field at 0 in the number begins at 2.
        if (position.getField() != icu::FieldPosition::DONT_CARE) {
            icu::ConstrainedFieldPosition place;
            place.constrainField(UFIELD_CATEGORY_NUMBER, position.getField());
            if (formatted.nextPosition(place, status)) {
                position.setBeginIndex(appendTo.length() + place.getStart());
                position.setEndIndex(appendTo.length() + place.getLimit());
            }
        }
        appendTo.append(formatted.toTempString(status));
    }

    // Several amounts as one list: "1 hr, 2 min".
    void writeAll(const std::vector<std::pair<Unit, icu::Formattable>>& amounts,
        icu::UnicodeString& appendTo, UErrorCode& status)
    {
        // Empty input or an earlier failure leaves appendTo untouched.
        if (U_FAILURE(status) || amounts.empty())
            return;
        if (m_fallback) {
            std::vector<icu::Measure> measures;
            measures.reserve(amounts.size());
            for (const auto& [unit, amount] : amounts)
                measures.emplace_back(amount, measureUnit(unit).clone(), status);
            if (U_FAILURE(status))
                return;
            icu::FieldPosition ignored;
            m_fallback->formatMeasures(
                measures.data(), static_cast<int32_t>(measures.size()), appendTo, ignored, status);
            return;
        }
        icu::FieldPosition ignored;
        // A single amount skips the list and uses the non-whole format, so its fraction stays.
        if (amounts.size() == 1) {
            write(amounts[0].first, amounts[0].second, false, appendTo, ignored, status);
            return;
        }
        // Every part but the last is written with the whole-number format; for [1 hr, 2.5 min] the
        // parts are "1 hr" and "2.5 min".
        std::vector<icu::UnicodeString> parts(amounts.size());
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            const bool last = i + 1 == amounts.size();
            write(amounts[i].first, amounts[i].second, !last, parts[i], ignored, status);
        }
        if (!m_list) {
            status = U_MISSING_RESOURCE_ERROR;
            return;
        }
        m_list->format(parts.data(), static_cast<int32_t>(parts.size()), appendTo, status);
    }

private:
    // Built on first use for each unit and format kind, then reused. ICU's settings taken from the
    // DecimalFormat, with unit and width added, are stored by value in the slot, so later calls
    // skip the conversion.
    icu::number::LocalizedNumberFormatter* numberFormatter(
        Unit unit, bool whole, UErrorCode& status)
    {
        auto& slot = m_formatters[unitIndex(unit)][whole ? 1 : 0];
        if (!slot) {
            const auto* decimal
                = dynamic_cast<const icu::DecimalFormat*>(whole ? m_whole.get() : m_number.get());
            const auto* base = decimal ? decimal->toNumberFormatter(status) : nullptr;
            if (!base || U_FAILURE(status))
                return nullptr;
            slot = base->unit(measureUnit(unit)).unitWidth(m_unitWidth);
        }
        return &*slot;
    }

    UNumberUnitWidth m_unitWidth;
    std::unique_ptr<icu::NumberFormat> m_number;
    std::unique_ptr<icu::NumberFormat> m_whole;
    std::unique_ptr<icu::MeasureFormat> m_fallback;
    std::unique_ptr<icu::ListFormatter> m_list;
    // Indexed by unitIndex, then 0 for the last or only amount and 1 for whole amounts before it.
    std::optional<icu::number::LocalizedNumberFormatter> m_formatters[unitCount][2];
};

// Building ICU's formatters loads locale data, which costs many times more than
// formatting with them. Each thread keeps the ones it has built, by locale and width, and
// uses them again: a formatter is used by one thread at a time, but different formatters
// may run on different threads at once, and thread-local copies never meet.
class IcuFormatters {
public:
    // One instance per thread, built on that thread's first call and destroyed when the thread
    // ends.
    static IcuFormatters& forThisThread()
    {
        thread_local IcuFormatters formatters;
        return formatters;
    }

    // Locales are held through unique_ptr, so a returned reference stays put while other entries
    // are added.
    const icu::Locale& locale(const std::string& identifier)
    {
        if (const auto it = m_locales.find(identifier); it != m_locales.end())
            return *it->second;
        if (m_locales.size() >= maximumSize)
            m_locales.clear(); // the formatters keep copies of their own
        return *m_locales.emplace(identifier, std::make_unique<icu::Locale>(identifier.c_str()))
                    .first->second;
    }

    // Null when ICU cannot build it (it is tried again next time).
    MeasureWriter* measureWriter(const std::string& locale, UMeasureFormatWidth width)
    {
        // The width is the variant part of the key, so each locale keeps a writer per width.
        return find(m_measureWriters, locale, int(width), [&](UErrorCode& status) {
            return std::make_unique<MeasureWriter>(this->locale(locale), width, status);
        });
    }

    icu::ListFormatter* listFormatter(const std::string& locale, UListFormatterWidth width)
    {
        return find(m_listFormatters, locale, int(width), [&](UErrorCode& status) {
            return std::unique_ptr<icu::ListFormatter>(icu::ListFormatter::createInstance(
                this->locale(locale), ULISTFMT_TYPE_UNITS, width, status));
        });
    }

    icu::RuleBasedNumberFormat* spellOut(const std::string& locale)
    {
        return find(m_spellOuts, locale, 0, [&](UErrorCode& status) {
            return std::make_unique<icu::RuleBasedNumberFormat>(
                icu::URBNF_SPELLOUT, this->locale(locale), status);
        });
    }

private:
    // The locale comes from settings, so a handful at most; the bound only keeps a
    // stream of odd identifiers from growing the cache without end.
    static constexpr std::size_t maximumSize = 64;

    // Keyed by locale identifier plus a variant number (a width, or 0 when there is none).
    template <typename T> using Cache = std::map<std::pair<std::string, int>, std::unique_ptr<T>>;

    // Builds on a miss. A failed build is not stored, so the next call tries again. At the bound
    // the whole cache is emptied before the new entry goes in, and a pointer taken from it earlier
    // does not survive that.
    template <typename T, typename Build>
    T* find(Cache<T>& cache, const std::string& locale, int variant, Build build)
    {
        const auto key = std::make_pair(locale, variant);
        if (const auto it = cache.find(key); it != cache.end())
            return it->second.get();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<T> made = build(status);
        if (!made || U_FAILURE(status))
            return nullptr;
        if (cache.size() >= maximumSize)
            cache.clear();
        return cache.emplace(key, std::move(made)).first->second.get();
    }

    std::map<std::string, std::unique_ptr<icu::Locale>> m_locales;
    Cache<MeasureWriter> m_measureWriters;
    Cache<icu::ListFormatter> m_listFormatters;
    Cache<icu::RuleBasedNumberFormat> m_spellOuts;
};

// Joins the values with ':'. The first value is unpadded unless `pad` is set, and the rest take
// two digits: hour 1, minute 5, second 3 give "1:05:03", or "-1:05:03" when negative. A fractional
// last value uses %g, so 3.5 gives "3.5" with at most six significant digits. A value is always
// returned.
std::optional<std::string> formatPositional(
    const std::vector<Field>& fields, bool negative, bool pad)
{
    std::string text = negative ? "-" : "";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const double value = fields[i].value;
        char part[64];
        if (value != std::floor(value)) // a fractional last unit
            std::snprintf(part, sizeof part, (i == 0 && !pad) ? "%g" : "%02g", value);
        else
            std::snprintf(part, sizeof part, (i == 0 && !pad) ? "%.0f" : "%02.0f", value);
        if (i > 0)
            text += ':';
        text += part;
    }
    return text;
}

} // namespace

namespace detail {

// Answers only for the locale "en" and the full, short_ and abbreviated styles, with whole amounts
// below 1e15. Anything else gives none, and the caller turns to ICU. For [(hour, 1), (minute,
// 30)], short_ gives "1 hr, 30 min" and abbreviated gives "1h 30m".
std::optional<std::string> formatPlainMeasures(
    const std::vector<std::pair<DateComponentsFormatter::Unit, double>>& amounts,
    DateComponentsFormatter::UnitsStyle style, const std::string& locale)
{
    // English unit names by width (singular, plural), in the order of `unitIndex`: ICU's
    // for whole amounts, which take the singular for 1 and -1 alone.
    struct Names {
        const char* one;
        const char* other;
    };
    static constexpr Names wide[unitCount] = { { " year", " years" }, { " month", " months" },
        { " week", " weeks" }, { " day", " days" }, { " hour", " hours" },
        { " minute", " minutes" }, { " second", " seconds" } };
    static constexpr Names shortNames[unitCount]
        = { { " yr", " yrs" }, { " mth", " mths" }, { " wk", " wks" }, { " day", " days" },
              { " hr", " hr" }, { " min", " min" }, { " sec", " sec" } };
    static constexpr Names narrow[unitCount] = { { "y", "y" }, { "m", "m" }, { "w", "w" },
        { "d", "d" }, { "h", "h" }, { "m", "m" }, { "s", "s" } };
    if (locale != "en" || amounts.empty())
        return std::nullopt;
    // Brief, spellOut and positional have no table here.
    const Names* names = style == Style::full ? wide
        : style == Style::short_              ? shortNames
        : style == Style::abbreviated         ? narrow
                                              : nullptr;
    if (!names)
        return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        const double value = amounts[i].second;
        // Fractions, and numbers ICU writes with an exponent, are ICU's.
        if (value != std::floor(value) || std::fabs(value) >= 1e15)
            return std::nullopt;
        // Narrow names take a space between amounts; the other widths take a comma and a space.
        if (i > 0)
            text += style == Style::abbreviated ? " " : ", ";
        // The whole number with English grouping: "-1,234".
        const long long whole = static_cast<long long>(value);
        const std::string digits = std::to_string(whole < 0 ? -whole : whole);
        if (whole < 0)
            text += '-';
        // A comma goes before each digit that has a multiple of three digits after it: "1234" has
        // three after its second digit, giving "1,234".
        for (std::size_t d = 0; d < digits.size(); ++d) {
            if (d > 0 && (digits.size() - d) % 3 == 0)
                text += ',';
            text += digits[d];
        }
        const Names& name = names[unitIndex(amounts[i].first)];
        // Only 1 and -1 take the singular, so 0 reads "0 hours".
        text += (whole == 1 || whole == -1) ? name.one : name.other;
    }
    return text;
}

} // namespace detail

namespace {

// Works in three ways: brief writes each amount alone and joins them with a narrow list; spellOut
// writes full names and swaps the digits for words; other styles write the whole list in their
// width with MeasureWriter. Any ICU failure gives none.
std::optional<std::string> formatMeasuresWithIcu(
    const std::vector<std::pair<Unit, double>>& signedAmounts, Style style,
    const std::string& locale)
{
    auto& formatters = IcuFormatters::forThisThread();
    UErrorCode status = U_ZERO_ERROR;
    std::vector<std::pair<Unit, icu::Formattable>> amounts;
    amounts.reserve(signedAmounts.size());
    for (const auto& [unit, value] : signedAmounts)
        amounts.emplace_back(unit, formattable(value));

    icu::UnicodeString result;
    if (style == Style::brief) {
        // Short unit names without commas between them: "1 hr 2 min".
        auto* writer = formatters.measureWriter(locale, UMEASFMT_WIDTH_SHORT);
        if (!writer)
            return std::nullopt;
        std::vector<icu::UnicodeString> parts(amounts.size());
        // Each amount goes through writeAll on its own, so it uses the non-whole format and keeps
        // any fraction.
        for (std::size_t i = 0; i < amounts.size(); ++i)
            writer->writeAll({ amounts[i] }, parts[i], status);
        const auto* list = formatters.listFormatter(locale, ULISTFMT_WIDTH_NARROW);
        if (!list || U_FAILURE(status))
            return std::nullopt;
        list->format(parts.data(), static_cast<int32_t>(parts.size()), result, status);
    } else if (style == Style::spellOut) {
        // Each amount with its full unit name, its digits then replaced by words, so the
        // unit keeps the plural the number asks for: "one hour, two minutes".
        auto* writer = formatters.measureWriter(locale, UMEASFMT_WIDTH_WIDE);
        auto* words = formatters.spellOut(locale);
        if (!writer || !words)
            return std::nullopt;
        std::vector<icu::UnicodeString> parts(amounts.size());
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            const auto& [unit, amount] = amounts[i];
            // The amount is written twice: once into the part to find the integer field, and once
            // into a scratch string to find the fraction field. Both strings start empty, so their
            // offsets agree. For "2.5 hours" the integer spans 0 to 1 and the fraction 2 to 3, so
            // "2.5" (0 to 3) is replaced by words.
            icu::FieldPosition number(UNUM_INTEGER_FIELD);
            writer->write(unit, amount, false, parts[i], number, status);
            icu::FieldPosition fraction(UNUM_FRACTION_FIELD);
            icu::UnicodeString ignored;
            writer->write(unit, amount, false, ignored, fraction, status);
            const int32_t end = std::max(number.getEndIndex(), fraction.getEndIndex());
            // Without an integer field the part keeps its digits.
            if (number.getEndIndex() > 0) {
                int32_t begin = number.getBeginIndex();
                if (begin > 0 && parts[i][begin - 1] == u'-')
                    --begin; // the sign is spelled out too
                icu::UnicodeString spelled;
                words->format(amount, spelled, status);
                parts[i].replace(begin, end - begin, spelled);
            }
        }
        const auto* list = formatters.listFormatter(locale, ULISTFMT_WIDTH_WIDE);
        if (!list || U_FAILURE(status))
            return std::nullopt;
        list->format(parts.data(), static_cast<int32_t>(parts.size()), result, status);
    } else {
        // Abbreviated takes narrow names, short_ takes short names, and any other style reaching
        // here takes wide names.
        const UMeasureFormatWidth width = style == Style::abbreviated ? UMEASFMT_WIDTH_NARROW
            : style == Style::short_                                  ? UMEASFMT_WIDTH_SHORT
                                                                      : UMEASFMT_WIDTH_WIDE;
        auto* writer = formatters.measureWriter(locale, width);
        if (!writer)
            return std::nullopt;
        writer->writeAll(amounts, result, status);
    }
    if (U_FAILURE(status))
        return std::nullopt;
    return toUtf8(result);
}

// The sign goes only on the first amount: minus 1 hour 30 minutes reads "-1 hr, 30 min".
std::optional<std::string> formatMeasures(
    const std::vector<Field>& fields, bool negative, Style style, const std::string& locale)
{
    // The sign goes on the first amount.
    std::vector<std::pair<Unit, double>> amounts;
    amounts.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        amounts.emplace_back(
            fields[i].unit, (i == 0 && negative) ? -fields[i].value : fields[i].value);
    // English, in whole amounts, needs none of ICU's locale data.
    if (auto text = detail::formatPlainMeasures(amounts, style, locale))
        return text;
    return formatMeasuresWithIcu(amounts, style, locale);
}

// Uppercases only the first code point with the locale's rules. U16_LENGTH covers a surrogate
// pair, and the uppercase form may be longer than one character. Empty text comes back unchanged.
std::string capitalized(const std::string& text, const icu::Locale& locale)
{
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    if (u.isEmpty())
        return text;
    const UChar32 first = u.char32At(0);
    icu::UnicodeString head(first);
    head.toUpper(locale);
    u.replace(0, U16_LENGTH(first), head);
    return toUtf8(u);
}

} // namespace

// The qualified call reaches the function in the anonymous namespace, not this one in detail.
std::optional<std::string> detail::formatMeasuresWithIcu(
    const std::vector<std::pair<DateComponentsFormatter::Unit, double>>& amounts,
    DateComponentsFormatter::UnitsStyle style, const std::string& locale)
{
    return tidemark::formatMeasuresWithIcu(amounts, style, locale);
}

// Infinite or NaN intervals give none. The span is counted in a UTC calendar, not m_calendar, so
// the formatter's zone and its daylight-saving changes do not affect the result; 90000 seconds
// with default units reads as 1 day 1 hour.
std::optional<std::string> DateComponentsFormatter::string(TimeInterval interval) const
{
    if (!std::isfinite(interval))
        return std::nullopt;
    // A fixed starting point, in UTC, so that the same interval always reads the same.
    const Date reference = dateFromTimeIntervalSince1970(978307200.0); // 2001-01-01T00:00:00Z
    return format(reference, dateByAdding(reference, interval), Calendar("UTC"));
}

// Counts in the formatter's own calendar, so months, years and daylight-saving days follow its
// zone.
std::optional<std::string> DateComponentsFormatter::string(Date from, Date to) const
{
    return format(from, to, m_calendar);
}

std::optional<std::string> DateComponentsFormatter::format(
    Date from, Date to, const Calendar& calendar) const
{
    // Swapping makes counting always run forward; the sign comes back only if a shown amount is
    // nonzero.
    const bool negative = to < from;
    if (negative)
        std::swap(from, to);
    // No allowed units means all seven.
    const Units allowed = m_allowedUnits.isEmpty() ? Units { Unit::year, Unit::month,
        Unit::weekOfMonth, Unit::day, Unit::hour, Unit::minute, Unit::second }
                                                   : m_allowedUnits;

    // Count each allowed unit, largest first; what is left goes to the next.
    std::vector<Field> fields;
    Date cursor = from;
    // Each calendar difference truncates toward zero, and the cursor moves by that count:
    // 2001-01-15 to 2002-03-20 gives 1 year, then 2 months from 2002-01-15, leaving 5 days from
    // 2002-03-15. If adding fails, the cursor stays while the count is still recorded.
    for (Unit unit : { Unit::year, Unit::month }) {
        if (!allowed.contains(unit))
            continue;
        const CalendarComponent component
            = unit == Unit::year ? CalendarComponent::year : CalendarComponent::month;
        const auto difference = calendar.dateComponents(component, cursor, to);
        const int count = (unit == Unit::year ? difference.year : difference.month).value_or(0);
        if (const auto moved = calendar.dateByAdding(component, count, cursor))
            cursor = *moved;
        fields.push_back({ unit, double(count) });
    }
    double rest = timeIntervalBetween(cursor, to);
    for (Unit unit : { Unit::weekOfMonth, Unit::day, Unit::hour, Unit::minute, Unit::second }) {
        if (!allowed.contains(unit))
            continue;
        // The 1e-9 absorbs floating error: 119.99999999995 seconds over 60 is just under 2, and
        // the nudge makes it 2 minutes. Rest can then go slightly below zero.
        const double count = std::floor(rest / fixedLength(unit) + 1e-9);
        rest -= count * fixedLength(unit);
        fields.push_back({ unit, count });
    }
    // None when no counted unit is allowed.
    if (fields.empty())
        return std::nullopt;
    // Leftover seconds become a fraction of the last unit only when it has a fixed length: with
    // hours and minutes allowed and 30 s left, minutes gain 0.5.
    if (m_allowsFractionalUnits && rest > 1e-9 && fixedLength(fields.back().unit) > 0)
        fields.back().value += rest / fixedLength(fields.back().unit);

    // Only the first nonzero field is looked at. When it is exactly 1 and both it and the next
    // unit have fixed lengths, it folds into the next: 1 hour 5 minutes becomes 0 hours 65
    // minutes. Years and months never fold.
    if (m_collapsesLargestUnit) {
        for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
            if (fields[i].value == 0)
                continue;
            const double from = fixedLength(fields[i].unit);
            const double into = fixedLength(fields[i + 1].unit);
            if (fields[i].value == 1 && from > 0 && into > 0) {
                fields[i + 1].value += from / into;
                fields[i].value = 0;
            }
            break;
        }
    }

    // Which zero units stay.
    const bool positional = m_unitsStyle == Style::positional;
    // pad is read before default_ is replaced, so padding survives; default_ becomes dropLeading
    // for positional and dropAll otherwise.
    Zero behavior = m_zeroFormattingBehavior;
    const bool pad = has(behavior, Zero::pad);
    if (has(behavior, Zero::default_))
        behavior = positional ? Zero::dropLeading : Zero::dropAll;
    std::ptrdiff_t firstNonZero = -1;
    std::ptrdiff_t lastNonZero = -1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].value != 0) {
            if (firstNonZero < 0)
                firstNonZero = std::ptrdiff_t(i);
            lastNonZero = std::ptrdiff_t(i);
        }
    }
    // A clock face keeps its last two places ("0:05"), so leading zeros go only before them.
    const std::ptrdiff_t leadingLimit
        = positional ? std::ptrdiff_t(fields.size()) - 2 : std::ptrdiff_t(fields.size());
    std::vector<Field> shown;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto index = std::ptrdiff_t(i);
        bool drop = false;
        // When every field is zero, all of them count as leading.
        if (fields[i].value == 0) {
            if (firstNonZero < 0 || index < firstNonZero)
                drop = has(behavior, Zero::dropLeading) && index < leadingLimit;
            else if (index > lastNonZero)
                drop = has(behavior, Zero::dropTrailing);
            else
                drop = has(behavior, Zero::dropMiddle);
        }
        if (!drop)
            shown.push_back(fields[i]);
    }
    if (shown.empty())
        shown.push_back(fields.back()); // nothing but zeros: the smallest unit shows 0
    // The limit keeps the largest shown units and drops the rest without rounding: with a limit of
    // 2, 1 h 5 min 30 s gives 1 h 5 min.
    if (m_maximumUnitCount > 0 && shown.size() > std::size_t(m_maximumUnitCount))
        shown.resize(std::size_t(m_maximumUnitCount));

    // A sign goes on only if a shown amount is nonzero, so an all-zero result carries no minus.
    const bool signShown = negative
        && std::any_of(shown.begin(), shown.end(), [](const Field& f) { return f.value != 0; });
    auto text = positional ? formatPositional(shown, signShown, pad)
                           : formatMeasures(shown, signShown, m_unitsStyle, m_locale);
    if (!text)
        return std::nullopt;

    // Both flags together pick the combined phrase from the "Time" table; otherwise each flag adds
    // its own phrase.
    if (m_includesApproximationPhrase && m_includesTimeRemainingPhrase)
        text = localized("Time", "approximate_time_remaining_phrase %@", *text);
    else if (m_includesApproximationPhrase)
        text = localized("Time", "approximation_phrase %@", *text);
    else if (m_includesTimeRemainingPhrase)
        text = localized("Time", "time_remaining_phrase %@", *text);
    // Capitalization uses this thread's cached ICU locale for m_locale.
    if (m_formattingContext == FormattingContext::beginningOfSentence)
        text = capitalized(*text, IcuFormatters::forThisThread().locale(m_locale));
    return text;
}

} // namespace tidemark
