#pragma once

#include <QString>

/// What the benches type into the search field of their 50,000-item library ("archive-00000.zip"
/// to "archive-49999.zip"), key by key: a name that first keeps every row, then narrows the list
/// with each digit; four Backspaces that widen it again to every row; a letter that leaves no
/// row, and a Backspace that brings them all back. A Backspace is written '\b'.
inline const QString searchKeys = QStringLiteral("archive-4999\b\b\b\bx\b");

/// How a key of `searchKeys` is named in a report.
inline QString keyName(QChar key)
{
    return key == u'\b' ? QStringLiteral("Backspace") : QString(key);
}
