#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

/// The icon drawn for each system-symbol name the interface uses: one bootstrap-icons SVG
/// each, packed into this module's resources. The table itself is icon-table.txt.
namespace IconTable {

/// Every symbol name in the table, in the table's order.
[[nodiscard]] QStringList symbols();
/// The SVG's file name without ".svg"; empty for a name not in the table.
[[nodiscard]] QString iconName(const QString &symbol);
/// The SVG as a resource path (":/…"); empty for a name not in the table.
[[nodiscard]] QString resourcePath(const QString &symbol);
/// The SVG as a "qrc:" URL; empty for a name not in the table.
[[nodiscard]] QUrl source(const QString &symbol);

} // namespace IconTable
