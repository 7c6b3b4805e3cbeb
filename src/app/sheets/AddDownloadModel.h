#pragma once

#include "links/DownloadLinkInspector.h"
#include "records/VideoOutput.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQmlIntegration>

#include <memory>
#include <optional>

#include "engine/DownloadManager.h"

/// The new-download sheet's state: the link, the choices for the download and what its own
/// link inspector found. The sheet's view lays these out; every rule lives here or in
/// NewDownloadRules. One model per presentation: a new sheet starts empty.
class AddDownloadModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DownloadManager *manager READ manager WRITE setManager NOTIFY managerChanged)
    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY linkChanged)
    /// The user typed or pasted into the link field.
    Q_PROPERTY(bool edited READ edited NOTIFY editedChanged)
    Q_PROPERTY(QString filename READ filename WRITE setFilename NOTIFY filenameChanged)
    Q_PROPERTY(QUrl directory READ directory WRITE setDirectory NOTIFY directoryChanged)
    Q_PROPERTY(QString directoryPath READ directoryPath NOTIFY directoryChanged)
    Q_PROPERTY(bool start READ start WRITE setStart NOTIFY startChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString quality READ quality WRITE setQuality NOTIFY qualityChanged)
    Q_PROPERTY(int outputIndex READ outputIndex WRITE setOutputIndex NOTIFY outputChanged)
    Q_PROPERTY(bool showsQuality READ showsQuality NOTIFY outputChanged)
    Q_PROPERTY(QStringList outputTitles READ outputTitles CONSTANT)
    Q_PROPERTY(bool checking READ checking NOTIFY viewChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY viewChanged)
    Q_PROPERTY(ResultKind resultKind READ resultKind NOTIFY viewChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY viewChanged)
    Q_PROPERTY(QString fileDetails READ fileDetails NOTIFY viewChanged)
    Q_PROPERTY(QString videoTitle READ videoTitle NOTIFY viewChanged)
    Q_PROPERTY(QString videoDetails READ videoDetails NOTIFY viewChanged)
    Q_PROPERTY(QString platformName READ platformName NOTIFY viewChanged)
    Q_PROPERTY(QUrl thumbnail READ thumbnail NOTIFY viewChanged)
    Q_PROPERTY(QVariantList qualities READ qualities NOTIFY viewChanged)
    Q_PROPERTY(int qualityIndex READ qualityIndex NOTIFY qualityIndexChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY viewChanged)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY viewChanged)

public:
    /// What the link shown turned out to be.
    enum ResultKind { NoResult, File, Video };
    Q_ENUM(ResultKind)

    explicit AddDownloadModel(QObject *parent = nullptr);
    ~AddDownloadModel() override;

    [[nodiscard]] DownloadManager *manager() const { return m_manager; }
    /// Also reads the engine's default folder, once.
    void setManager(DownloadManager *manager);

    [[nodiscard]] QString link() const { return m_link; }
    /// An edit of the link: resets the choices and the error line and starts a check after
    /// the typing pause.
    void setLink(const QString &link);
    [[nodiscard]] bool edited() const { return m_edited; }
    [[nodiscard]] QString filename() const { return m_filename; }
    void setFilename(const QString &filename);
    [[nodiscard]] QUrl directory() const { return m_directory; }
    void setDirectory(const QUrl &directory);
    [[nodiscard]] QString directoryPath() const;
    [[nodiscard]] bool start() const { return m_start; }
    void setStart(bool start);
    [[nodiscard]] QString error() const { return m_error.value_or(QString()); }
    [[nodiscard]] QString quality() const { return m_quality; }
    void setQuality(const QString &quality);
    [[nodiscard]] int outputIndex() const;
    void setOutputIndex(int index);
    [[nodiscard]] bool showsQuality() const { return m_output == VideoOutput::mp4; }
    [[nodiscard]] static QStringList outputTitles();

    [[nodiscard]] bool checking() const;
    /// The inspector's failure sentence; empty unless its check failed.
    [[nodiscard]] QString failure() const;
    /// NoResult while nothing belongs to the link shown.
    [[nodiscard]] ResultKind resultKind() const;
    [[nodiscard]] QString fileName() const;
    [[nodiscard]] QString fileDetails() const;
    [[nodiscard]] QString videoTitle() const;
    [[nodiscard]] QString videoDetails() const;
    [[nodiscard]] QString platformName() const;
    /// The video's preview picture; empty when it has none.
    [[nodiscard]] QUrl thumbnail() const;
    /// The video's qualities as {id, title} entries, in their order.
    [[nodiscard]] QVariantList qualities() const;
    /// The position of the chosen quality among the video's; -1 when none matches.
    [[nodiscard]] int qualityIndex() const;
    [[nodiscard]] QString primaryTitle() const;
    [[nodiscard]] bool primaryEnabled() const;

    /// Puts the clipboard's text, trimmed, into the link field; the link already there is
    /// checked again at once.
    Q_INVOKABLE void paste();
    /// Puts a link handed to the application into the field as if pasted, unless the user has
    /// typed or pasted into it; whether it did.
    Q_INVOKABLE bool offerLink(const QString &link);
    /// The primary button: adds the download when there is a result, else checks now.
    Q_INVOKABLE void activatePrimary();
    /// Stops any check; called when the sheet closes.
    Q_INVOKABLE void cancel();

    /// Replaces the link checker's resolver. Tests use it to point video inspection at a clip
    /// served from this machine.
    void setResolver(DownloadLinkResolver resolver);

signals:
    void managerChanged();
    void linkChanged();
    void editedChanged();
    void filenameChanged();
    void directoryChanged();
    void startChanged();
    void errorChanged();
    void qualityChanged();
    void qualityIndexChanged();
    void outputChanged();
    /// Anything derived from the inspector's state or the link changed.
    void viewChanged();
    /// The download was added: the sheet closes.
    void added();

private:
    [[nodiscard]] std::optional<DetectedDownloadLink> result() const;
    /// The field's new text, checked after the typing pause.
    void changeLink(const QString &link);
    /// The field's new text from outside, trimmed; the same text again is checked at once.
    void putPasted(const QString &pasted);
    void markEdited();
    void submit(const DetectedDownloadLink &link);
    void setError(std::optional<QString> error);
    void setOutput(VideoOutput output);

    DownloadManager *m_manager = nullptr;
    std::unique_ptr<DownloadLinkInspector> m_inspector;
    QString m_link;
    bool m_edited = false;
    QString m_filename;
    QUrl m_directory;
    bool m_start = true;
    std::optional<QString> m_error;
    QString m_quality;
    VideoOutput m_output = VideoOutput::mp4;
};
