#pragma once

#include <QQuickItem>
#include <QString>
#include <QtQmlIntegration>

/// A progress bar as a screen reader meets it: one element with its name, its spoken
/// description and its percent (0 to 100) through the value interface. Qt 6.4 gives an item
/// the value interface only as a slider, spin box, dial or scroll bar, so this item brings an
/// accessible interface of its own. It draws nothing: the bar goes inside it.
class AccessibleProgress : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)

public:
    explicit AccessibleProgress(QQuickItem *parent = nullptr);

    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QString description() const { return m_description; }
    void setDescription(const QString &description);
    [[nodiscard]] double value() const { return m_value; }
    void setValue(double value);

protected:
    void componentComplete() override;

signals:
    void nameChanged();
    void descriptionChanged();
    void valueChanged();

private:
    QString m_name;
    QString m_description;
    double m_value = 0;
};
