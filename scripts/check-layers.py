#!/usr/bin/env python3
"""Fails when a source file includes a header of a higher layer.

Top folders, lowest first: engine, the workbook link (shell/workbook), the
rest of shell, rating and selection (side by side, neither includes the
other), app. Inside engine each subfolder is a layer of
its own, in the order of ENGINE_LAYERS; a file may include its own layer and
the layers below it.
"""
import pathlib
import re
import sys

TOP = {"engine": 0, "shell/workbook": 1, "shell": 2, "rating": 3, "selection": 3, "app": 4}
ENGINE_LAYERS = ["base", "data", "properties", "point", "fitting",
                 "calculation", "checks", "run"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def layer_of(rel):
    parts = pathlib.PurePosixPath(rel).parts
    if not parts or parts[0] not in TOP:
        return None
    if parts[0] == "shell" and len(parts) > 2 and parts[1] == "workbook":
        return ("shell/workbook", 0)
    if parts[0] == "engine":
        if len(parts) < 3 or parts[1] not in ENGINE_LAYERS:
            return ("engine", -1)
        return ("engine", ENGINE_LAYERS.index(parts[1]))
    return (parts[0], 0)


def main(root):
    root = pathlib.Path(root)
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(root).as_posix()
        here = layer_of(rel)
        if here is None:
            continue
        if here == ("engine", -1):
            faults.append(f"{rel}: engine files belong to one of the layer folders {ENGINE_LAYERS}")
            continue
        for inc in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            there = layer_of(inc)
            if there is None:
                continue
            if TOP[there[0]] > TOP[here[0]] or (TOP[there[0]] == TOP[here[0]] and there[0] != here[0]):
                faults.append(f"{rel}: includes {inc} ({there[0]} is not below {here[0]})")
            elif there[0] == here[0] == "engine" and there[1] > here[1]:
                faults.append(f"{rel}: includes {inc} (engine/{ENGINE_LAYERS[there[1]]} "
                              f"is above engine/{ENGINE_LAYERS[here[1]]})")
    for f in faults:
        print(f)
    print(f"{len(faults)} layering faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
