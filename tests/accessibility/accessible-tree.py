#!/usr/bin/python3
"""Prints, as JSON, the accessible tree of the application whose process id is given, read
from the desktop's accessibility bus the way a screen reader reads it."""
import json
import sys
import time

import pyatspi


def optional(query):
    try:
        return query()
    except NotImplementedError:
        return None


def node(accessible):
    entry = {
        "role": accessible.getRoleName(),
        "name": accessible.name or "",
        "description": accessible.description or "",
        "states": sorted(pyatspi.stateToString(state) for state in accessible.getState().getStates()),
    }
    value = optional(accessible.queryValue)
    if value is not None:
        entry["value"] = [value.currentValue, value.minimumValue, value.maximumValue]
    text = optional(accessible.queryText)
    if text is not None:
        entry["text"] = text.getText(0, -1)
    action = optional(accessible.queryAction)
    if action is not None:
        entry["actions"] = [action.getName(index) for index in range(action.nActions)]
    entry["children"] = [node(child) for child in accessible if child is not None]
    return entry


def application(pid, deadline):
    while True:
        for candidate in pyatspi.Registry.getDesktop(0):
            if candidate is not None and candidate.get_process_id() == pid:
                return candidate
        if time.monotonic() > deadline:
            sys.exit(f"no application with process {pid} on the accessibility bus")
        time.sleep(0.2)


def main():
    pid = int(sys.argv[1])
    app = application(pid, time.monotonic() + float(sys.argv[2]))
    json.dump(node(app), sys.stdout)


main()
