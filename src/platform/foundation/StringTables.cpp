/*
 * Looks up texts in the string tables built into the program and formats them as English message
 * patterns with arguments. `tables()` parses every embedded JSON table once, on first use, keeps
 * only its string values and reports any others. `lookUp`, `localized`, `stringTableNames`,
 * `stringTableKeys` and `hasLocalizedString` all read that shared map. The argument-taking
 * `localized` first tries `PlainMessage`, a small parser for the simple pattern shapes. Only when
 * that parser gives up does it build ICU's MessageFormat; if ICU fails too, the unformatted
 * pattern is returned and the problem is reported through `reportOnce`.
 */
#include "platform/foundation/StringTables.hpp"

#include "platform/foundation/Diagnostics.hpp"

#include <nlohmann/json.hpp>
#include <unicode/fmtable.h>
#include <unicode/msgfmt.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace tidemark {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

// Every table, read once from the embedded text. The texts are English, so their plural
// rules are English ones whatever the user's locale.
const std::map<std::string, Table, std::less<>>& tables()
{
    // The lambda runs only at the first call, and later calls share the built map; C++ makes this
    // initialisation of a function-local static thread-safe.
    static const auto all = [] {
        std::map<std::string, Table, std::less<>> result;
        for (std::size_t i = 0; i < detail::embeddedStringTableCount; ++i) {
            const auto& embedded = detail::embeddedStringTables[i];
            Table table;
            // Parsing with exceptions off: malformed JSON gives a discarded value, which is not an
            // object, so it is reported below rather than thrown.
            const auto json = nlohmann::json::parse(embedded.json, nullptr, false);
            if (json.is_object()) {
                for (const auto& [key, value] : json.items()) {
                    if (value.is_string())
                        table.emplace(key, value.get<std::string>());
                    else
                        reportDiagnostic(DiagnosticSource::stringTables,
                            "String table " + std::string(embedded.name) + ": the value of \"" + key
                                + "\" is not a text");
                }
            } else {
                reportDiagnostic(DiagnosticSource::stringTables,
                    "String table " + std::string(embedded.name) + " is not a JSON object");
            }
            // A table that failed to parse is still added, empty, so lookups in it miss per key;
            // with two tables of one name, emplace keeps the first.
            result.emplace(embedded.name, std::move(table));
        }
        return result;
    }();
    return all;
}

// Each distinct message is reported at most once per run; the mutex guards the set, which grows
// with every distinct message.
void reportOnce(const std::string& what)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(what).second)
        reportDiagnostic(DiagnosticSource::stringTables, what);
}

// The pointer points into the static map, so it stays valid for the program's life; it is null for
// an unknown table or key. The `std::less<>` comparator lets a string_view be found without
// building a std::string.
const std::string* lookUp(std::string_view table, std::string_view key)
{
    const auto& all = tables();
    const auto t = all.find(table);
    if (t == all.end())
        return nullptr;
    const auto k = t->second.find(key);
    return k == t->second.end() ? nullptr : &k->second;
}

} // namespace

std::string localized(std::string_view table, std::string_view key)
{
    if (const auto* text = lookUp(table, key))
        return *text;
    reportOnce(
        "Missing localised string \"" + std::string(key) + "\" in table " + std::string(table));
    return std::string(key);
}

namespace {

// An integer as ICU's English number format writes it: "-1,234,567".
std::string englishInteger(long long value)
{
    // Worked example: 1234567 gives digits "1234567" (size 7); a comma goes before i = 1 and i =
    // 4, where (7 − i) % 3 is 0, giving "1,234,567".
    const bool negative = value < 0;
    // In unsigned arithmetic, so that the most negative value has a magnitude too.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return negative ? "-" + text : text;
}

// Reads the plain shapes of message pattern the tables use, writing what ICU's MessageFormat
// would write for English: literal text (a lone apostrophe kept as it stands), "{n}" with a
// text or a whole number, and "{n, plural, [=k|keyword] {…} … other {…}}" over a whole number,
// "#" in its messages. Anything else (quoting, other argument types, offsets, floating-point
// values, a missing argument, a malformed pattern) makes it give up, and ICU formats it.
class PlainMessage {
public:
    PlainMessage(std::string_view pattern, const std::vector<MessageArgument>& arguments)
        : m_pattern(pattern)
        , m_arguments(arguments)
    {
    }

    std::optional<std::string> format()
    {
        std::string out;
        // Success needs the whole pattern consumed; at top level a stray '}' already makes
        // `message` return false.
        if (!message(out, nullptr) || m_at != m_pattern.size())
            return std::nullopt;
        return out;
    }

private:
    // Up to the end, or up to (not past) the '}' that closes a nested message.
    bool message(std::string& out, const long long* number)
    {
        while (m_at < m_pattern.size()) {
            const char c = m_pattern[m_at];
            // "don't" is copied as it stands, while "'{" or "''" would start ICU quoting, which is
            // left to ICU.
            if (c == '\'') {
                // An apostrophe before a syntax character starts quoted text.
                if (m_at + 1 < m_pattern.size()
                    && std::string_view("'{}#|").find(m_pattern[m_at + 1])
                        != std::string_view::npos)
                    return false;
                out += c;
                ++m_at;
            } else if (c == '{') {
                if (!argument(out))
                    return false;
            } else if (c == '}') {
                // The '}' is not consumed here: `plural` consumes it. At top level, where `number`
                // is null, an unmatched '}' fails.
                return number != nullptr;
            } else if (c == '#' && number) {
                out += englishInteger(*number);
                ++m_at;
            } else {
                out += c;
                ++m_at;
            }
        }
        // Reaching the end inside a nested message means an unclosed brace, so that fails.
        return number == nullptr;
    }

    bool argument(std::string& out)
    {
        ++m_at; // '{'
        skipSpace();
        const auto index = argumentIndex();
        // An index with no argument is left to ICU.
        if (!index || *index >= m_arguments.size())
            return false;
        const auto& value = m_arguments[*index].value();
        // Numbers beyond a double's exact integers are left to ICU, which selects by double.
        if (const auto* whole = std::get_if<long long>(&value);
            whole && (*whole > largestPlainNumber || *whole < -largestPlainNumber))
            return false;
        skipSpace();
        // "{0}" takes a text or a whole number; a double is left to ICU, since this parser writes
        // no floating-point numbers.
        if (consume('}')) {
            if (const auto* text = std::get_if<std::string>(&value))
                out += *text;
            else if (const auto* whole = std::get_if<long long>(&value))
                out += englishInteger(*whole);
            else
                return false;
            return true;
        }
        const auto* whole = std::get_if<long long>(&value);
        // The comma expressions skip space before each token; so only "{n, plural, …}" over a
        // whole number goes on, and "select" or any other type fails.
        if (!consume(',') || (skipSpace(), word() != "plural") || (skipSpace(), !consume(','))
            || !whole)
            return false;
        return plural(out, *whole);
    }

    bool plural(std::string& out, long long number)
    {
        std::map<std::string, std::string> keyword;
        std::map<long long, std::string> exact;
        for (;;) {
            skipSpace();
            if (consume('}'))
                break;
            std::optional<long long> value;
            std::string name;
            if (consume('=')) {
                value = integer();
                if (!value)
                    return false;
            } else {
                name = word();
                // Offsets change what '#' writes and how selection works, so they are left to ICU.
                if (name.empty() || name == "offset")
                    return false;
            }
            skipSpace();
            if (!consume('{'))
                return false;
            std::string text;
            // Passing the number lets '#' inside the sub-message write it; the sub-message stops
            // at its '}', which is consumed here.
            if (!message(text, &number) || !consume('}'))
                return false;
            const bool added = value ? exact.emplace(*value, std::move(text)).second
                                     : keyword.emplace(std::move(name), std::move(text)).second;
            // A repeated selector, such as two "=1" or two "one", fails here.
            if (!added)
                return false;
        }
        const auto other = keyword.find("other");
        // A plural without "other" fails here, and the pattern goes to ICU.
        if (other == keyword.end())
            return false;
        // For "{0, plural, =0 {none} one {# item} other {# items}}": 0 gives "none", 1 gives "1
        // item", 5 gives "5 items". An exact "=k" match wins over the keywords.
        if (const auto match = exact.find(number); match != exact.end()) {
            out += match->second;
        } else if (const auto one = keyword.find("one");
                   (number == 1 || number == -1) && one != keyword.end()) {
            // English "one": a whole 1, its sign aside.
            out += one->second;
        } else {
            out += other->second;
        }
        return true;
    }

    std::optional<std::size_t> argumentIndex()
    {
        const std::size_t start = m_at;
        std::size_t index = 0;
        // At most six digits are read. A seventh stays unread, so neither '}' nor ',' follows the
        // index and the argument fails; the index cannot overflow.
        while (m_at < m_pattern.size() && m_pattern[m_at] >= '0' && m_pattern[m_at] <= '9'
            && m_at - start < 6) {
            index = index * 10 + static_cast<std::size_t>(m_pattern[m_at] - '0');
            ++m_at;
        }
        const std::size_t length = m_at - start;
        // No digits, a leading zero or a name: ICU's to read.
        if (length == 0 || (length > 1 && m_pattern[start] == '0'))
            return std::nullopt;
        return index;
    }

    std::optional<long long> integer()
    {
        const bool negative = consume('-');
        const std::size_t start = m_at;
        long long value = 0;
        while (m_at < m_pattern.size() && m_pattern[m_at] >= '0' && m_pattern[m_at] <= '9'
            && m_at - start < 15) {
            value = value * 10 + (m_pattern[m_at] - '0');
            ++m_at;
        }
        // A lone '-' reads no digits and fails; a '.' after the digits marks a decimal selector
        // such as "=1.5", which is left to ICU.
        if (m_at == start || (m_at < m_pattern.size() && m_pattern[m_at] == '.'))
            return std::nullopt;
        return negative ? -value : value;
    }

    std::string word()
    {
        const std::size_t start = m_at;
        // Only lowercase ASCII letters are read, so "Other" or "one2" gives a word that does not
        // match and the pattern goes to ICU.
        while (m_at < m_pattern.size() && m_pattern[m_at] >= 'a' && m_pattern[m_at] <= 'z')
            ++m_at;
        return std::string(m_pattern.substr(start, m_at - start));
    }

    bool consume(char c)
    {
        if (m_at < m_pattern.size() && m_pattern[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    void skipSpace()
    {
        while (m_at < m_pattern.size()
            && std::string_view(" \t\n\r\f\v").find(m_pattern[m_at]) != std::string_view::npos)
            ++m_at;
    }

    // Fifteen nines is below 2^53 (9,007,199,254,740,992), so every integer within this bound
    // converts to a double exactly.
    static constexpr long long largestPlainNumber = 999'999'999'999'999;

    std::string_view m_pattern;
    // Held by reference: a PlainMessage must not outlive the vector it was given.
    const std::vector<MessageArgument>& m_arguments;
    std::size_t m_at = 0;
};

} // namespace

namespace detail {

std::optional<std::string> formatPlainMessage(
    std::string_view pattern, const std::vector<MessageArgument>& arguments)
{
    return PlainMessage(pattern, arguments).format();
}

std::optional<std::string> formatMessageWithIcu(
    std::string_view pattern, const std::vector<MessageArgument>& arguments, std::string* problem)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes the length as int32_t.
    icu::MessageFormat format(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                  pattern.data(), static_cast<int32_t>(pattern.size()))),
        icu::Locale::getEnglish(), status);
    if (U_FAILURE(status)) {
        if (problem)
            *problem = std::string("is not a valid message pattern: ") + u_errorName(status);
        return std::nullopt;
    }
    std::vector<icu::Formattable> values;
    values.reserve(arguments.size());
    // Each variant alternative maps to a Formattable: an integer as int64, a double as itself, a
    // text converted from UTF-8.
    for (const auto& argument : arguments) {
        std::visit(
            [&values](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, long long>)
                    values.emplace_back(static_cast<int64_t>(v));
                else if constexpr (std::is_same_v<T, double>)
                    values.emplace_back(v);
                else
                    values.emplace_back(icu::UnicodeString::fromUTF8(v));
            },
            argument.value());
    }
    icu::UnicodeString result;
    icu::FieldPosition position;
    // ICU's status carries any mismatch between the pattern and the arguments, such as a text
    // given to a plural.
    format.format(values.data(), static_cast<int32_t>(values.size()), result, position, status);
    if (U_FAILURE(status)) {
        if (problem)
            *problem = std::string("could not be formatted: ") + u_errorName(status);
        return std::nullopt;
    }
    std::string text;
    result.toUTF8String(text);
    return text;
}

} // namespace detail

std::string localized(
    std::string_view table, std::string_view key, const std::vector<MessageArgument>& arguments)
{
    // A missing key has already been reported, and its name serves as the pattern.
    const std::string pattern = localized(table, key);
    // The tables' plain patterns are written without ICU: opening its message, plural and
    // number formats touches some 3 MB of its code and data, which a start would otherwise
    // pay for its first few labels.
    if (auto text = detail::formatPlainMessage(pattern, arguments))
        return std::move(*text);
    std::string problem;
    if (auto text = detail::formatMessageWithIcu(pattern, arguments, &problem))
        return std::move(*text);
    reportOnce("Localised string \"" + std::string(key) + "\" in table " + std::string(table) + " "
        + problem);
    // The unformatted pattern is shown rather than an empty label.
    return pattern;
}

std::vector<std::string> stringTableNames()
{
    std::vector<std::string> names;
    // The names come in the map's sorted order.
    for (const auto& [name, table] : tables())
        names.push_back(name);
    return names;
}

std::vector<std::string> stringTableKeys(std::string_view table)
{
    std::vector<std::string> keys;
    const auto& all = tables();
    // An unknown table gives an empty list, the same as an empty table.
    if (const auto t = all.find(table); t != all.end()) {
        for (const auto& [key, text] : t->second)
            keys.push_back(key);
    }
    return keys;
}

bool hasLocalizedString(std::string_view table, std::string_view key)
{
    return lookUp(table, key) != nullptr;
}

} // namespace tidemark
