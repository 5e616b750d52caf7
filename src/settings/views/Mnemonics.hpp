#pragma once

#include <QChar>
#include <QString>

#include <set>

namespace tidemark {

// Gives each text of a window a keyboard mnemonic: the first letter or digit of the text that
// no earlier text took (none when all are taken). A literal "&" is kept as one.
class Mnemonics {
public:
    QString mark(const QString& text);

private:
    std::set<QChar> m_used;
};

} // namespace tidemark
