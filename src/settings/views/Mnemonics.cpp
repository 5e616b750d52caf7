/*
 * Gives each text a keyboard mnemonic by putting "&" before its first letter or digit not yet
 * taken, lowercased so "S" and "s" count as one key.
 */
#include "settings/views/Mnemonics.hpp"

namespace tidemark {

QString Mnemonics::mark(const QString& text)
{
    QString escaped = text;
    // Literal ampersands are doubled before the search, and the loop steps over each pair; for
    // example, "Save & Quit" becomes "Save && Quit", then "&Save && Quit" while "s" is free.
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped[i];
        if (c == QLatin1Char('&')) {
            ++i; // an escaped ampersand
            continue;
        }
        if (!c.isLetterOrNumber())
            continue;
        const QChar key = c.toLower();
        if (m_used.contains(key))
            continue;
        m_used.insert(key);
        escaped.insert(i, QLatin1Char('&'));
        return escaped;
    }
    return escaped;
}

} // namespace tidemark
