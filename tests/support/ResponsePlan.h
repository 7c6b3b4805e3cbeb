#pragma once

#include "RecordedRequest.h"
#include "ServedFile.h"

/// The test server's answer to one request: status, headers and the slice of the body that
/// goes out, decided as a plain HTTP/1.1 file server decides.
struct ResponsePlan
{
    int status = 200;
    /// Every header to send, the body's framing included.
    ServedFile::Headers headers;
    /// The first byte of the file's body that is sent.
    qint64 offset = 0;
    /// How many bytes of the body are sent (before any cut).
    qint64 length = 0;
    ServedFile::Framing framing = ServedFile::Framing::ContentLength;

    /// Answers `request` for `file`: "If-Match" first, then "Range" under "If-Range".
    [[nodiscard]] static ResponsePlan answer(const ServedFile &file, const RecordedRequest &request);
};
