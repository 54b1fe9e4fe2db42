#!/usr/bin/env python3
"""Lists the methods of one class whose names differ only in case (ApplyUpdates/applyUpdates),
counting those it inherits from the tree's own classes.

Reads class bodies and Class::method definitions; prints "Class: nameA nameB (files)" and
exits 1 when it finds any. A rough reader, not a compiler: it knows the tree's classes by their
bodies. Usage: scripts/case-clashes.py [directory...]
"""
import os
import re
import sys
from collections import defaultdict

SKIP_DIRS = {'build', '.git'}
KEYWORDS = {'if', 'for', 'while', 'switch', 'return', 'sizeof', 'catch', 'static_cast', 'dynamic_cast',
            'reinterpret_cast', 'const_cast', 'decltype', 'alignof', 'noexcept', 'throw', 'new', 'delete',
            'Q_OBJECT', 'Q_PROPERTY', 'Q_DECLARE_FLAGS', 'Q_ENUM', 'Q_SIGNALS', 'Q_SLOTS', 'operator'}

CLASS_RE = re.compile(r'\b(?:class|struct)\s+(?:\w+_EXPORT\s+)?(\w+)\s*(?:final\s*)?(?::([^{;]*))?\{')
DEF_RE = re.compile(r'\b(\w+)::(~?\w+)\s*\(')
CALL_RE = re.compile(r'(?<![\w.>:])(~?[A-Za-z_]\w*)\s*\(')


def strip(text):
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    return re.sub(r'"(?:\\.|[^"\\])*"', '""', text)


def members(body):
    """Names declared at the class body's own level (not inside inline bodies)."""
    depth, level = 0, []
    for ch in body:
        if ch == '{':
            depth += 1
        elif ch == '}':
            depth -= 1
        elif depth == 0:
            level.append(ch)
        if depth == 0 and ch == '}':
            level.append(';')
    return {m for m in CALL_RE.findall(''.join(level)) if m not in KEYWORDS}


def main(roots):
    names = defaultdict(lambda: defaultdict(set))  # class -> name -> files
    bases = defaultdict(set)
    aliases = set()  # type names that are no class body: using X = ...;
    for root in roots:
        for d, dirs, files in os.walk(root):
            dirs[:] = [x for x in dirs if x not in SKIP_DIRS]
            for f in files:
                if not f.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(d, f)
                text = strip(open(path, encoding='utf-8', errors='replace').read())
                aliases.update(re.findall(r'\busing\s+(\w+)\s*=', text))
                for cls, name in DEF_RE.findall(text):
                    if cls != name and name.lstrip('~') != cls:
                        names[cls][name].add(path)
                for m in CLASS_RE.finditer(text):
                    for base in re.findall(r'(?:public|protected|private)?\s*(?:\w+::)*(\w+)\s*(?:<[^>]*>)?\s*(?:,|$)',
                                           m.group(2) or ''):
                        bases[m.group(1)].add(base)
                    start, depth = m.end(), 1
                    i = start
                    while i < len(text) and depth:
                        depth += {'{': 1, '}': -1}.get(text[i], 0)
                        i += 1
                    for name in members(text[start:i - 1]):
                        if name != m.group(1):
                            names[m.group(1)][name].add(path)
    defined = set(bases) | {c for c in names if any(p.endswith('.h') for n in names[c].values() for p in n)}

    def own_and_inherited(cls, seen=()):
        result = defaultdict(set)
        for name, files in names.get(cls, {}).items():
            result[name] |= files
        for base in bases.get(cls, ()):
            if base in defined and base not in seen:
                for name, files in own_and_inherited(base, seen + (cls,)).items():
                    result[name] |= files
        return result

    found = 0
    for cls in sorted(defined):
        all_names = {n: f for n, f in own_and_inherited(cls).items() if n not in defined and n not in aliases}
        groups = defaultdict(list)
        for name in all_names:
            groups[name.lower()].append(name)
        for group in groups.values():
            if len(group) > 1:
                found += 1
                files = sorted({p for n in group for p in all_names[n]})
                print(f"{cls}: {' '.join(sorted(group))}  ({', '.join(files)})")
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:] or ['.']))
