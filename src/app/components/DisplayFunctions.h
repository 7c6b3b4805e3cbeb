#pragma once

#include <QObject>
#include <QQmlEngine>

/// `Display` in QML: the text formats of Display.h as invokable functions.
class DisplayFunctions : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Display)
    QML_SINGLETON

public:
    explicit DisplayFunctions(QObject *parent = nullptr);

    Q_INVOKABLE [[nodiscard]] QString byteCount(qint64 bytes) const;
    Q_INVOKABLE [[nodiscard]] QString speed(double bytesPerSecond) const;
    /// Empty when no time is to be shown; a negative `totalBytes` stands for an unknown total.
    Q_INVOKABLE [[nodiscard]] QString remaining(qint64 totalBytes, qint64 downloadedBytes, double bytesPerSecond) const;
    Q_INVOKABLE [[nodiscard]] QString symbol(const QString &filename) const;
};
