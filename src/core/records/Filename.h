#pragma once

#include <QString>

#include <optional>

/// Safe file names, and names suggested by a server's Content-Disposition header.
namespace Filename {

/// A name usable in the user's folder: no "/", "\", ":", control or format
/// characters, never ".", ".." or hidden, at most 200 UTF-8 bytes.
[[nodiscard]] QString safe(const QString &name);

/// The longest start of `name` that fits `maximumUtf8Bytes` in UTF-8 and ends between two
/// user-perceived characters, so no character is ever cut in two.
[[nodiscard]] QString truncated(const QString &name, qsizetype maximumUtf8Bytes);

/// The safe name carried by a Content-Disposition value, or none when it names none.
[[nodiscard]] std::optional<QString> fromDisposition(const std::optional<QString> &header);

} // namespace Filename
