/*
 * Builds two fixed answers: an HTML page with any status, and a redirect that carries a Location
 * header and no Content-Type.
 */
#include "ServedFile.h"

ServedFile ServedFile::page(int status, const QByteArray &body)
{
    ServedFile file;
    file.status = status;
    file.body = body;
    file.contentType = "text/html; charset=utf-8";
    return file;
}

ServedFile ServedFile::redirect(const QByteArray &location, int status)
{
    ServedFile file;
    file.status = status;
    file.contentType.clear();
    file.headers.emplaceBack("Location", location);
    return file;
}
