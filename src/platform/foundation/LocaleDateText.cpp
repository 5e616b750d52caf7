#include "platform/foundation/LocaleDateText.hpp"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace tidemark {

std::string shortLocaleDateTimeText(Date date)
{
    const auto milliseconds
        = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    const auto local = QDateTime::fromMSecsSinceEpoch(milliseconds);
    return QLocale::system().toString(local, QLocale::ShortFormat).toStdString();
}

std::string qtTimeEditFormat(const std::string& icuPattern)
{
    const QString pattern = QString::fromStdString(icuPattern);
    QString format;
    QString literal; // text waiting to be written, quoted, before the next field
    auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        // Letters would read as fields; spaces are quoted to be seen.
        const bool plain = std::all_of(literal.begin(), literal.end(),
            [](QChar c) { return !c.isLetter() && !c.isSpace() && c != QLatin1Char('\''); });
        if (plain)
            format += literal;
        else
            format += QLatin1Char('\'') + literal.replace(QLatin1Char('\''), QLatin1String("''"))
                + QLatin1Char('\'');
        literal.clear();
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // A quoted stretch; two quotes in a row are one quote.
            qsizetype j = i + 1;
            if (j < pattern.size() && pattern.at(j) == QLatin1Char('\'')) {
                literal += QLatin1Char('\'');
                i = j + 1;
                continue;
            }
            while (j < pattern.size()) {
                if (pattern.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < pattern.size() && pattern.at(j + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += pattern.at(j++);
            }
            i = j + 1;
            continue;
        }
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        i += run;
        const int width = run >= 2 ? 2 : 1;
        QString field;
        switch (c.toLatin1()) {
        case 'h': // 1 to 12
        case 'K': // 0 to 11, nearest is 1 to 12
            field = QString(width, QLatin1Char('h'));
            break;
        case 'H': // 0 to 23
        case 'k': // 1 to 24, nearest is 0 to 23
            field = QString(width, QLatin1Char('H'));
            break;
        case 'm':
            field = QString(width, QLatin1Char('m'));
            break;
        case 's':
            field = QString(width, QLatin1Char('s'));
            break;
        case 'a': // AM or PM
        case 'b': // with noon and midnight
        case 'B': // "in the evening": Qt has only AM and PM
            field = QStringLiteral("AP");
            break;
        default: // a zone, an era…: not edited here
            break;
        }
        if (field.isEmpty())
            continue;
        flushLiteral();
        format += field;
    }
    // What stood only before a field left out goes with it.
    if (!literal.trimmed().isEmpty())
        flushLiteral();
    return format.toStdString();
}

} // namespace tidemark
