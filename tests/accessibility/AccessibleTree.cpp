/*
 * Turns the JSON tree printed by a Python helper into AccessibleNode values, then searches and
 * prints them. readAccessibleTree runs the helper with this process's id and keeps handling events
 * while it waits, so the program can answer the helper's bus queries. It then parses standard
 * output with fromJson, which recurses through the children. findAll and find walk depth first
 * through collect and never test the node they start from; dump prints the shown part of the tree.
 */
#include "AccessibleTree.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

// Reading a few hundred nodes takes seconds; a loaded machine may take many times that.
constexpr int readDeadlineMs = 240'000;

AccessibleNode fromJson(const QJsonObject &object)
{
    AccessibleNode node;
    node.role = object.value(u"role").toString();
    node.name = object.value(u"name").toString();
    node.description = object.value(u"description").toString();
    for (const QJsonValue state : object.value(u"states").toArray())
        node.states.append(state.toString());
    // Only a three-element array, read as current, minimum and maximum, sets a value; an array of
    // any other length leaves value empty.
    if (const QJsonArray value = object.value(u"value").toArray(); value.size() == 3)
        node.value = AccessibleNode::Value{value.at(0).toDouble(), value.at(1).toDouble(), value.at(2).toDouble()};
    // contains is used so that an empty text stays distinct from no text at all.
    if (object.contains(u"text"))
        node.text = object.value(u"text").toString();
    for (const QJsonValue action : object.value(u"actions").toArray())
        node.actions.append(action.toString());
    for (const QJsonValue child : object.value(u"children").toArray())
        node.children.append(fromJson(child.toObject()));
    return node;
}

void collect(const AccessibleNode &node, const std::function<bool(const AccessibleNode &)> &wanted,
             QList<const AccessibleNode *> &found)
{
    // Pre-order: each child is tested before its own children, so in the result a parent always
    // comes before its descendants.
    for (const AccessibleNode &child : node.children) {
        if (wanted(child))
            found.append(&child);
        collect(child, wanted, found);
    }
}

} // namespace

QList<const AccessibleNode *> AccessibleNode::findAll(const std::function<bool(const AccessibleNode &)> &wanted) const
{
    QList<const AccessibleNode *> found;
    collect(*this, wanted, found);
    return found;
}

const AccessibleNode *AccessibleNode::find(const QString &role, const QString &name) const
{
    const QList<const AccessibleNode *> found = findAll([&](const AccessibleNode &node) {
        // findAll still descends through nodes that are not shown, so this can return a shown node
        // that sits under a hidden parent.
        return node.showing() && node.role == role && (name.isEmpty() || node.name == name);
    });
    return found.isEmpty() ? nullptr : found.first();
}

QString AccessibleNode::dump(int depth) const
{
    QString line = QString(2 * depth, u' ') + QStringLiteral("[%1]").arg(role);
    if (!name.isEmpty())
        line += QStringLiteral(" \"%1\"").arg(name);
    // Text equal to the name is left out so the same words are not printed twice.
    if (text && !text->isEmpty() && *text != name)
        line += QStringLiteral(" text=\"%1\"").arg(*text);
    if (value)
        line += QStringLiteral(" value=%1 (%2..%3)").arg(value->current).arg(value->minimum).arg(value->maximum);
    if (!description.isEmpty())
        line += QStringLiteral(" description=\"%1\"").arg(description);
    for (const char *state : {"focused", "modal", "checked", "selected", "focusable"}) {
        if (has(QLatin1String(state)))
            line += QStringLiteral(" (%1)").arg(QLatin1String(state));
    }
    line += u'\n';
    for (const AccessibleNode &child : children) {
        // Application and frame nodes are printed even without the showing state, so the windows
        // below them still appear.
        if (child.showing() || child.role == u"application" || child.role == u"frame")
            line += child.dump(depth + 1);
    }
    return line;
}

AccessibleNode readAccessibleTree(QString *error)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ACCESSIBLE_TREE_SCRIPT), QString::number(QCoreApplication::applicationPid()),
                  QString::number(readDeadlineMs / 4000)});
    // qWaitFor processes events while it waits, which a blocking waitForFinished would not;
    // without this the program could not answer the helper, and the read would only end at the
    // deadline.
    const bool ended = QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, readDeadlineMs);
    if (!ended) {
        // The helper is reaped before its output is read, so an overrun read takes whatever it
        // printed before being killed.
        reader.kill();
        reader.waitForFinished();
    }
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput());
    if (!ended || reader.exitCode() != 0 || !document.isObject()) {
        *error = QString::fromUtf8(reader.readAllStandardError());
        // The failure result is a default node with an empty role and no children, so later
        // searches on it find nothing.
        return {};
    }
    return fromJson(document.object());
}
