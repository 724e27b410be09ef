#!/usr/bin/env python3
"""Stages one product's resource tree for its page's preloaded data.

usage: stage_resources.py RESOURCE_DIR OUT_DIR LINKS_JS [--exclude REGEX]...

Copies RESOURCE_DIR to OUT_DIR without the files whose path (relative, with a leading '/')
matches one of the regexes: the selection the desktop install makes for the product. A folder
or file whose bytes equal another's is packed once: LINKS_JS (a script that runs before the
program) makes it a symbolic link to the one packed, so the program finds every path it knew.
Files are compared byte for byte after their hashes agree. OUT_DIR is replaced whole, so a file
removed from the tree leaves the package too.
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('resources')
    ap.add_argument('out')
    ap.add_argument('links_js')
    ap.add_argument('--exclude', action='append', default=[])
    ap.add_argument('--mount', default='/resources')
    args = ap.parse_args()
    excludes = [re.compile(r) for r in args.exclude]
    root = os.path.abspath(args.resources)

    files = []  # relative paths with a leading '/', sorted
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for name in sorted(filenames):
            rel = '/' + os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/')
            if not any(r.search(rel) for r in excludes):
                files.append(rel)
    files.sort()

    def digest(rel):
        with open(root + rel, 'rb') as f:
            return hashlib.sha256(f.read()).hexdigest()

    hashes = {rel: digest(rel) for rel in files}

    # A folder's identity: its files' relative names and hashes (only folders the selection keeps
    # files in).
    folders = {}
    for rel in files:
        parts = rel.split('/')[1:-1]
        for i in range(1, len(parts) + 1):
            folder = '/' + '/'.join(parts[:i])
            folders.setdefault(folder, []).append((rel[len(folder) + 1:], hashes[rel]))
    folder_ids = {f: hashlib.sha256(json.dumps(sorted(v)).encode()).hexdigest() for f, v in folders.items()}

    links = []  # (link path, target path), both absolute in the program's file system
    linked_folders = []
    first_folder = {}
    for folder in sorted(folders, key=lambda f: (f.count('/'), f)):
        if any(folder.startswith(l + '/') for l in linked_folders):
            continue
        same = first_folder.get(folder_ids[folder])
        if same and not folder.startswith(same + '/') and not same.startswith(folder + '/') and \
                all(same_bytes(root + same + '/' + n, root + folder + '/' + n) for n, _ in folders[folder]):
            links.append((folder, same))
            linked_folders.append(folder)
        else:
            first_folder.setdefault(folder_ids[folder], folder)

    first_file = {}
    packed = []
    for rel in files:
        if any(rel.startswith(l + '/') for l in linked_folders):
            continue
        same = first_file.get(hashes[rel])
        if same and same_bytes(root + same, root + rel):
            links.append((rel, same))
        else:
            first_file.setdefault(hashes[rel], rel)
            packed.append(rel)

    tmp = args.out + '.tmp'
    shutil.rmtree(tmp, ignore_errors=True)
    for rel in packed:
        dst = tmp + rel
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copyfile(root + rel, dst)
    os.makedirs(tmp, exist_ok=True)
    shutil.rmtree(args.out, ignore_errors=True)
    os.rename(tmp, args.out)

    mount = args.mount
    pairs = [[mount + l, mount + t] for l, t in links]
    script = ('// Made by web/stage_resources.py: paths packed once, linked where the tree has them twice.\n'
              "Module['zvResourceLinks'] = " + json.dumps(pairs) + ';\n')
    with open(args.links_js + '.tmp', 'w') as f:
        f.write(script)
    os.replace(args.links_js + '.tmp', args.links_js)
    size = sum(os.path.getsize(args.out + r) for r in packed)
    print(f'stage_resources: {len(packed)} files, {size} bytes in {args.out}; {len(links)} links; '
          f'{len(files) - len(packed)} files left to links', file=sys.stderr)


def same_bytes(a, b):
    with open(a, 'rb') as fa, open(b, 'rb') as fb:
        return fa.read() == fb.read()


if __name__ == '__main__':
    main()
