#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

/// Runs a fuzz target's checks once on every file of the corpus folders named, in name order, as libFuzzer
/// would: a broken property ends the run.
int main(int argc, char **argv)
{
    int inputs = 0;
    for (int argument = 1; argument < argc; ++argument) {
        const QDir folder(QFile::decodeName(argv[argument]));
        if (!folder.exists()) {
            std::fprintf(stderr, "no corpus folder %s\n", argv[argument]);
            return 1;
        }
        for (const QFileInfo &entry : folder.entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(entry.filePath());
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(entry.filePath()));
                return 1;
            }
            const QByteArray input = file.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()),
                                   std::size_t(input.size()));
            ++inputs;
        }
    }
    std::printf("%d inputs replayed\n", inputs);
    return inputs > 0 ? 0 : 1;
}
