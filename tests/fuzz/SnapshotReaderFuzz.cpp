#include "FuzzCheck.h"

#include "errors/CorruptDataError.h"
#include "errors/DecodingError.h"
#include "files/DownloadRepository.h"
#include "records/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <optional>

// The snapshot reader against a plain QJsonDocument parse: whatever the reader accepts, Qt reads as a JSON
// object too, with as many items, the same ids in the same order, and each item's kept text one of Qt's items.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The reader takes a text followed by its padding, as the repository loads it.
    const QByteArray padded = bytes + QByteArray(JsonReader::padding, '\0');
    const DownloadRepository::LoadedText text{nullptr, QByteArrayView(padded).first(bytes.size())};
    std::optional<DownloadRepository::Snapshot> snapshot;
    QList<QByteArrayView> itemTexts;
    try {
        snapshot = DownloadRepository::decode(text, &itemTexts);
    } catch (const DecodingError &) {
    } catch (const CorruptDataError &) {
    }
    if (!snapshot)
        return 0;

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    require(document.isObject(), "what the reader accepts, Qt reads as a JSON object");
    const QJsonArray items = document.object().value(u"items").toArray();
    require(items.size() == snapshot->items.size(), "Qt reads as many items");
    require(itemTexts.isEmpty() || itemTexts.size() == items.size(), "every item's text is kept, or none");
    for (qsizetype index = 0; index < items.size(); ++index) {
        const QJsonObject item = items.at(index).toObject();
        require(QUuid::fromString(item.value(u"id").toString()) == snapshot->items.at(index).id,
                "Qt reads the same id at the same place");
        if (!itemTexts.isEmpty()) {
            require(QJsonDocument::fromJson(itemTexts.at(index).toByteArray()).object() == item,
                    "an item's kept text is that item's");
        }
    }
    return 0;
}
