#pragma once

#include <QImage>
#include <QString>

#include <future>
#include <optional>

/// The wordmark artwork, read from the application folder's "Brand" resources or, in a
/// development run, from the checkout. Rendered once per variant and kept for the process.
class Wordmark
{
public:
    Wordmark() = delete;

    /// Where the artwork is looked for.
    struct Folders
    {
        /// The application folder (the executable folder's parent).
        QString bundle;
        /// The source checkout, consulted only when the application folder lacks the file.
        QString checkoutRoot;

        /// The folders of the running program.
        [[nodiscard]] static Folders current();
    };

    /// The rendered artwork named `name` (without ".pdf"): taken from the application
    /// folder when it has the file, otherwise from the checkout; none when the chosen file
    /// is missing or unreadable.
    [[nodiscard]] static std::optional<QImage> load(const QString &name, const Folders &folders);

    /// The artwork for the light or dark appearance, loaded on first use from the running
    /// program's folders. The other appearance's artwork never stands in.
    [[nodiscard]] static const std::optional<QImage> &forAppearance(bool dark);

    /// Loads, on a thread of its own, the artwork `BrandView` shows for the application's
    /// palette, so that the window finds it ready; the future ends with the load.
    [[nodiscard]] static std::future<void> prepare();

    /// How many pixels the artwork is rendered with per point of its page.
    static constexpr int pixelsPerPoint = 8;
};
