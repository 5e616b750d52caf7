#pragma once

#include <ostream>
#include <stdexcept>
#include <string>

namespace tidemark {

// A failure as a value, in two parts: what went wrong in full, for the log, and what a person
// is told. Views show only the second, so that no path of a module, row number, list
// identifier or an exception's own words ever reaches the screen.
struct Error {
    // What failed and why, in the program's words (files, codes, the cause's own text). It goes
    // to the log and, through it, to bug reports.
    std::string description;
    // What a person reads: a text of the string tables that says what happened and what they
    // can do. Empty where nothing more is known than that it failed; the view that shows the
    // failure then says so in its own words.
    std::string message;

    Error() = default;
    explicit Error(std::string detail)
        : description(std::move(detail))
    {
    }
    Error(std::string detail, std::string shown)
        : description(std::move(detail))
        , message(std::move(shown))
    {
    }

    // The message, or `fallback` where the error has none.
    const std::string& messageOr(const std::string& fallback) const
    {
        return message.empty() ? fallback : message;
    }

    bool operator==(const Error&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Error& error)
{
    out << "Error(" << error.description;
    if (!error.message.empty())
        out << " | " << error.message;
    return out << ")";
}

// Carries an Error out of work that reports its failures by throwing: where a service knows
// what a failure means to the person, it throws this, and the request fails with `error()`
// as it is (makeAsyncPublisher and the storage middlewares catch it before any other).
class ErrorException : public std::runtime_error {
public:
    explicit ErrorException(Error error)
        : std::runtime_error(error.description)
        , m_error(std::move(error))
    {
    }
    const Error& error() const { return m_error; }

private:
    Error m_error;
};

// The error of work that was cancelled before it could deliver.
inline Error cancellationError()
{
    return Error("CancellationError()");
}

} // namespace tidemark
