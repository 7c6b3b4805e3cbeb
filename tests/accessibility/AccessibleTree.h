#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// One node of the application's accessible tree as a screen reader reads it from the desktop's
/// accessibility bus: its AT-SPI role name ("push button", "list item"), name, description and
/// states, its value (current, minimum, maximum) and text where it has them, and its children.
struct AccessibleNode
{
    struct Value
    {
        double current = 0;
        double minimum = 0;
        double maximum = 0;
    };

    QString role;
    QString name;
    QString description;
    QStringList states;
    std::optional<Value> value;
    std::optional<QString> text;
    QStringList actions;
    QList<AccessibleNode> children;

    [[nodiscard]] bool has(const QString &state) const { return states.contains(state); }
    /// Shown on the screen now: what a reader meets (the tree also holds hidden and pooled items).
    [[nodiscard]] bool showing() const { return has(QStringLiteral("showing")); }
    /// Every node below this one, depth first, that `wanted` accepts.
    [[nodiscard]] QList<const AccessibleNode *>
    findAll(const std::function<bool(const AccessibleNode &)> &wanted) const;
    /// The first shown node below this one with `role` and, unless empty, `name`; none when there is none.
    [[nodiscard]] const AccessibleNode *find(const QString &role, const QString &name = {}) const;
    /// The shown part of the tree, one node a line, indented by depth.
    [[nodiscard]] QString dump(int depth = 0) const;
};

/// Reads this program's own accessible tree through the accessibility bus, with a Python client
/// of the bus (pyatspi) in a process of its own, while this program's events, its answers on the
/// bus among them, go on. Empty, with the reason in `error`, when the read fails.
[[nodiscard]] AccessibleNode readAccessibleTree(QString *error);
