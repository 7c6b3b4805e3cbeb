#pragma once

#include <QString>

#include <ostream>

// Failing expectations on texts print the text itself.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
