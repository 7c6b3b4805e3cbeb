#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

/// One request as the test server received it.
struct RecordedRequest
{
    QByteArray method;
    /// The decoded path, without the query.
    QString path;
    /// Every header that arrived, names as the client spelled them.
    QList<QPair<QByteArray, QByteArray>> headers;
    /// The client's port, which tells the connection the request came over.
    int clientPort = -1;

    /// The first value of the header `name`, matched without regard to case; empty when absent.
    [[nodiscard]] QByteArray header(QByteArrayView name) const;
    /// Whether the header `name` arrived, matched without regard to case.
    [[nodiscard]] bool hasHeader(QByteArrayView name) const;
};
