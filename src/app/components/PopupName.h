#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

/// Names a pop-up (a sheet, an alert, a menu) for screen readers. Qt 6.4 shows a pop-up to them
/// through an item of the pop-up's own, which QML cannot reach, so `Accessible.name` written on
/// the pop-up names nothing: this writes it on that item.
///   PopupName { popup: sheet; name: "New download" }
class PopupName : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *popup READ popup WRITE setPopup NOTIFY popupChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    explicit PopupName(QObject *parent = nullptr);

    [[nodiscard]] QObject *popup() const { return m_popup; }
    void setPopup(QObject *popup);
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);

signals:
    void popupChanged();
    void nameChanged();

private slots:
    void apply();

private:
    QPointer<QObject> m_popup;
    QString m_name;
};
