#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

/// `Icons` in QML: the SVG of a system-symbol name, for places that take an image source
/// (a control's `icon.source`, which tints it with `icon.color`).
class IconSources : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Icons)
    QML_SINGLETON

public:
    explicit IconSources(QObject *parent = nullptr);

    /// A "qrc:" URL; empty for a name not in the table.
    Q_INVOKABLE [[nodiscard]] QUrl source(const QString &symbol) const;
};
