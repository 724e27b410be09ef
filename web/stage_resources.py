#!/usr/bin/env python3
"""Stages one product's resource tree for its page's preloaded data.

usage: stage_resources.py RESOURCE_DIR OUT_DIR LINKS_JS [--exclude REGEX]... [--optimise-png]
                          [--subset-fonts UNICODES] [--later-out DIR --later REGEX...]

Copies RESOURCE_DIR to OUT_DIR without the files whose path (relative, with a leading '/')
matches one of the regexes: the selection the desktop install makes for the product. A folder
or file whose bytes equal another's is packed once: LINKS_JS (a script that runs before the
program) makes it a symbolic link to the one packed, so the program finds every path it knew.
Files are compared byte for byte after their hashes agree. OUT_DIR is replaced whole, so a file
removed from the tree leaves the package too.

--optimise-png recompresses every PNG losslessly (optipng, keeping its colour type, bit depth and
palette, so that a decoder gives the very same pixels in the same format). --subset-fonts keeps
only the glyphs of the given code points in every TrueType font (fontTools, with every layout
feature, hint and name kept), so that a text of those characters is shaped and drawn as with the
whole font. Both results are kept in a cache beside OUT_DIR by the input's hash.

--later puts the packed files whose path matches one of its regexes into the tree --later-out
instead (what the first screens never show: the page adds them while the program runs, and
web/package.py packs them into a file of their own). Links to them stay in LINKS_JS.
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('resources')
    ap.add_argument('out')
    ap.add_argument('links_js')
    ap.add_argument('--exclude', action='append', default=[])
    ap.add_argument('--mount', default='/resources')
    ap.add_argument('--optimise-png', action='store_true')
    ap.add_argument('--subset-fonts', default='')
    ap.add_argument('--later', action='append', default=[])
    ap.add_argument('--later-out', default='')
    args = ap.parse_args()
    later = [re.compile(r) for r in args.later]
    if later and not args.later_out:
        sys.exit('stage_resources: --later needs --later-out')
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
    later_tmp = args.later_out + '.tmp' if args.later_out else ''
    if later_tmp:
        shutil.rmtree(later_tmp, ignore_errors=True)
        os.makedirs(later_tmp)
    cache = os.path.join(os.path.dirname(os.path.abspath(args.out)), '.stage-cache')
    os.makedirs(cache, exist_ok=True)
    for rel in packed:
        dst = (later_tmp if any(r.search(rel) for r in later) else tmp) + rel
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        if args.optimise_png and rel.endswith('.png'):
            transformed(root + rel, dst, cache, 'png', optimise_png)
        elif args.subset_fonts and rel.endswith('.ttf'):
            transformed(root + rel, dst, cache, 'ttf-' + args.subset_fonts,
                        lambda src, out: subset_font(src, out, args.subset_fonts))
        else:
            shutil.copyfile(root + rel, dst)
    os.makedirs(tmp, exist_ok=True)
    shutil.rmtree(args.out, ignore_errors=True)
    os.rename(tmp, args.out)
    if later_tmp:
        shutil.rmtree(args.later_out, ignore_errors=True)
        os.rename(later_tmp, args.later_out)

    mount = args.mount
    pairs = [[mount + l, mount + t] for l, t in links]
    script = ('// Made by web/stage_resources.py: paths packed once, linked where the tree has them twice.\n'
              "Module['zvResourceLinks'] = " + json.dumps(pairs) + ';\n')
    with open(args.links_js + '.tmp', 'w') as f:
        f.write(script)
    os.replace(args.links_js + '.tmp', args.links_js)
    first = [r for r in packed if os.path.exists(args.out + r)]
    size = sum(os.path.getsize(args.out + r) for r in first)
    print(f'stage_resources: {len(first)} files, {size} bytes in {args.out}; {len(packed) - len(first)} files '
          f'for later; {len(links)} links; {len(files) - len(packed)} files left to links', file=sys.stderr)


def transformed(src, dst, cache, how, make):
    """dst := make(src), from the cache when the same input was made the same way before."""
    with open(src, 'rb') as f:
        key = hashlib.sha256(how.encode() + b'\0' + f.read()).hexdigest()
    kept = os.path.join(cache, key)
    if not os.path.exists(kept):
        # The products are staged in parallel: each its own temporary name (with the input's
        # extension, which the tools look at).
        tmp = f'{kept}.{os.getpid()}.tmp{os.path.splitext(src)[1]}'
        make(src, tmp)
        os.replace(tmp, kept)
    shutil.copyfile(kept, dst)


def optimise_png(src, out):
    shutil.copyfile(src, out)
    subprocess.run(['optipng', '-quiet', '-o2', '-nc', '-nb', '-np', '-strip', 'all', out], check=True)
    # optipng keeps the input when it cannot do better; never a larger file.
    if os.path.getsize(out) > os.path.getsize(src):
        shutil.copyfile(src, out)


def subset_font(src, out, unicodes):
    # fontTools is a Debian package: the system's Python has it where another Python may not.
    for python in (sys.executable, '/usr/bin/python3'):
        if subprocess.run([python, '-c', 'import fontTools.subset'], capture_output=True).returncode == 0:
            break
    else:
        sys.exit('stage_resources: fontTools is missing (Debian: python3-fonttools)')
    subprocess.run([python, '-m', 'fontTools.subset', src, '--unicodes=' + unicodes, '--layout-features=*',
                    '--notdef-outline', '--name-IDs=*', '--name-languages=*', '--output-file=' + out], check=True)


def same_bytes(a, b):
    with open(a, 'rb') as fa, open(b, 'rb') as fb:
        return fa.read() == fb.read()


if __name__ == '__main__':
    main()
