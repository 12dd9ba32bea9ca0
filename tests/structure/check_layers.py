#!/usr/bin/env python3
"""Checks every #include "..." under a source tree against its layer table.

Usage: check_layers.py SRC_DIR [LAYERS_FILE]   (the table defaults to SRC_DIR/layers.txt)
Prints one line per include that the table does not allow and exits 1 if there is any.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_table(path):
    deps, sealed, never = {}, set(), {}
    for number, line in enumerate(open(path, encoding='utf-8'), 1):
        line = line.split('#', 1)[0].strip()
        if not line:
            continue
        head, _, rest = line.partition(':')
        words = head.split()
        if not _ or not words or len(words) > 2 or (len(words) == 2 and words[0] != 'sealed'):
            sys.exit(f'{path}:{number}: expected "[sealed] folder: folders..."')
        folder = words[-1]
        if len(words) == 2:
            sealed.add(folder)
        names = rest.split()
        deps[folder] = [name for name in names if not name.startswith('!')]
        never[folder] = [name[1:] for name in names if name.startswith('!')]

    def expand(folder, names):
        expanded = []
        for name in names:
            if name.endswith('/*'):
                expanded += [f for f in deps if f.startswith(name[:-1])]
            elif name in deps:
                expanded.append(name)
            else:
                sys.exit(f'{path}: {folder} names {name}, which the table does not list')
        return expanded

    deps = {folder: expand(folder, names) for folder, names in deps.items()}
    never = {folder: set(expand(folder, names)) for folder, names in never.items()}
    return deps, sealed, never


def allowed_sets(deps, sealed, never):
    """What each folder may include: its own folder, what it names, and what those may include
    unless they are sealed, less what it names with "!"."""
    allowed = {}

    def reach(folder, path):
        if folder in allowed:
            return allowed[folder]
        if folder in path:
            sys.exit('the layer table has a cycle: ' + ' -> '.join(path + [folder]))
        result = {folder}
        for dep in deps[folder]:
            result.add(dep)
            if dep not in sealed:
                result |= reach(dep, path + [folder])
        allowed[folder] = result
        return result

    for folder in deps:
        reach(folder, [])
    return {folder: folders - never[folder] for folder, folders in allowed.items()}


def folder_of(relative, folders):
    """The longest folder of the table that holds the file, and whether it sits in a detail/."""
    parts = relative.split('/')[:-1]
    detail = 'detail' in parts
    if detail:
        parts = parts[:parts.index('detail')]
    while parts:
        candidate = '/'.join(parts)
        if candidate in folders:
            return candidate, detail
        parts.pop()
    return None, detail


def resolve(src, including, name):
    """The included file relative to src: beside the including file, then from each folder
    above it (the build's include roots are src/ and src/app/)."""
    here = os.path.dirname(including)
    while True:
        candidate = os.path.normpath(os.path.join(src, here, name))
        if os.path.isfile(candidate):
            return os.path.relpath(candidate, src)
        if not here:
            return None
        here = os.path.dirname(here)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    src = sys.argv[1]
    deps, sealed, never = read_table(sys.argv[2] if len(sys.argv) == 3 else os.path.join(src, 'layers.txt'))
    allowed = allowed_sets(deps, sealed, never)
    faults = []
    for directory, _, files in os.walk(src):
        for file in sorted(files):
            if not file.endswith(('.h', '.cpp', '.c')):
                continue
            relative = os.path.relpath(os.path.join(directory, file), src)
            mine, _ = folder_of(relative, deps)
            if mine is None:
                faults.append(f'{relative}: its folder is not in the layer table')
                continue
            text = open(os.path.join(src, relative), encoding='utf-8').read()
            for name in INCLUDE.findall(text):
                target = resolve(src, relative, name)
                if target is None:
                    continue  # a library's header found on the include path
                theirs, detail = folder_of(target, deps)
                if theirs is None:
                    faults.append(f'{relative}: includes {name}, whose folder is not in the layer table')
                elif detail and theirs != mine:
                    faults.append(f'{relative}: includes {name}, a detail of {theirs}')
                elif theirs not in allowed[mine]:
                    faults.append(f'{relative}: includes {name}, but {mine} may not use {theirs}')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
