#!/usr/bin/env python3
"""Lays out the browser build's site: each product's page and the files it names.

usage: package.py CMAKE_BUILD_DIR OUT_DIR [PRODUCT...]

For each product: <product>.html (from web/page.html) naming <product>.<hash>.js, .wasm and
.data, a manifest <product>.<hash>.webmanifest, its icons and loading-screen logo, all named by
the first 12 hex digits of their contents' SHA-256, so that a cached old file is never taken for
a new one. sw.js (the service worker) and index.html keep their names. Every file gets a brotli
(.br) and a gzip (.gz) copy beside it for a server that sends precompressed files (see
web/nginx.conf). Files of earlier builds that no page names any more are removed.

The files a product's page adds while its program runs (web/stage_resources.py --later, staged
beside its resource tree as <product>-later) go into <product>-later.<hash>.data, their bytes
one after another; the page's description lists each file's path and byte range.
"""
import hashlib
import html
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PRODUCTS = ['zolvane', 'trevicle', 'skarrow']


def sha(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()[:12]


def put(src, out, stem, ext):
    """Copies src to OUT/<stem>.<hash>.<ext> (unless it is there): the name."""
    name = f'{stem}.{sha(src)}.{ext}'
    dst = os.path.join(out, name)
    if not os.path.exists(dst):
        shutil.copyfile(src, dst + '.tmp')
        os.replace(dst + '.tmp', dst)
    return name


def write(out, name, text):
    dst = os.path.join(out, name)
    data = text.encode()
    if os.path.exists(dst):
        with open(dst, 'rb') as f:
            if f.read() == data:
                return
    with open(dst + '.tmp', 'wb') as f:
        f.write(data)
    os.replace(dst + '.tmp', dst)


def pack_later(tree, out, product, mount='/resources'):
    """The later files of a product as one file in OUT: its description for the page, or None."""
    if not os.path.isdir(tree):
        return None
    blob, entries = bytearray(), []
    for dirpath, dirnames, filenames in os.walk(tree):
        dirnames.sort()
        for name in sorted(filenames):
            path = os.path.join(dirpath, name)
            with open(path, 'rb') as f:
                data = f.read()
            rel = '/' + os.path.relpath(path, tree).replace(os.sep, '/')
            entries.append([mount + rel, len(blob), len(blob) + len(data)])
            blob += data
    if not entries:
        return None
    tmp = os.path.join(out, f'.{product}-later.tmp')
    with open(tmp, 'wb') as f:
        f.write(blob)
    name = put(tmp, out, f'{product}-later', 'data')
    os.remove(tmp)
    return {'url': name, 'size': len(blob), 'files': entries}


def compress(out, names):
    for name in names:
        src = os.path.join(out, name)
        for ext, cmd in (('.br', ['brotli', '-q', '11', '-f', '-o']), ('.gz', None)):
            dst = src + ext
            if os.path.exists(dst) and os.path.getmtime(dst) >= os.path.getmtime(src):
                continue
            if cmd:
                subprocess.run(cmd + [dst + '.tmp', src], check=True)
            else:
                with open(dst + '.tmp', 'wb') as f:
                    subprocess.run(['gzip', '-9', '-n', '-c', src], stdout=f, check=True)
            os.replace(dst + '.tmp', dst)


def main():
    build, out = sys.argv[1], sys.argv[2]
    products = sys.argv[3:] or PRODUCTS
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(HERE, 'products.json')) as f:
        meta = json.load(f)
    with open(os.path.join(HERE, 'page.html')) as f:
        template = f.read()
    keep = {'index.html', 'sw.js'}
    pages = []
    for product in products:
        m = meta[product]
        apps = os.path.join(build, 'src', 'apps')
        res = os.path.join(build, 'web-resources')
        files = {}
        for ext in ('js', 'wasm', 'data'):
            src = os.path.join(apps, f'{product}.{ext}')
            files[ext] = {'url': put(src, out, product, ext), 'size': os.path.getsize(src)}
        icons = {size: put(os.path.join(res, f'{product}-icon-{size}.png'), out, f'{product}-icon-{size}', 'png')
                 for size in (180, 192, 512)}
        logo = put(os.path.join(res, f'{product}-logo.png'), out, f'{product}-logo', 'png')
        later = pack_later(os.path.join(res, product + '-later'), out, product)
        manifest = {
            'id': f'{product}.html',
            'name': m['name'],
            'short_name': m['name'],
            'description': m['description'],
            'start_url': f'{product}.html',
            'scope': './',
            'display': 'fullscreen',
            'display_override': ['fullscreen', 'standalone'],
            'orientation': 'portrait',
            'background_color': m['background'],
            'theme_color': m['theme'],
            'icons': [{'src': icons[s], 'sizes': f'{s}x{s}', 'type': 'image/png', 'purpose': 'any'}
                      for s in (192, 512)],
        }
        mtext = json.dumps(manifest, indent=2) + '\n'
        mname = f'{product}.{hashlib.sha256(mtext.encode()).hexdigest()[:12]}.webmanifest'
        write(out, mname, mtext)
        page = {
            'product': product,
            'name': m['name'],
            'files': files,
            # Added to the program's files while it runs (None: everything is in the .data).
            'later': later,
            # Everything else the page needs offline (the page itself is cached by its name).
            'assets': [mname, icons[180], icons[192], icons[512], logo],
        }
        subs = {
            'PRODUCT': product, 'TITLE': html.escape(m['name']), 'DESCRIPTION': html.escape(m['description']),
            'BACKGROUND': m['background'], 'THEME': m['theme'], 'ACCENT': m['accent'], 'TEXT': m['text'],
            'MANIFEST': mname, 'ICON180': icons[180], 'ICON192': icons[192], 'LOGO': logo,
            'PRELOAD_URLS': json.dumps([files[e]['url'] for e in ('js', 'wasm', 'data')]),
            'PAGE_JSON': json.dumps(page).replace('</', '<\\/'),
        }
        text = re.sub(r'@([A-Z0-9_]+)@', lambda mm: subs[mm.group(1)], template)
        write(out, f'{product}.html', text)
        keep.update([f'{product}.html', mname, logo, *icons.values(), *(f['url'] for f in files.values())])
        if later:
            keep.add(later['url'])
        pages.append((product, m['name']))

    with open(os.path.join(HERE, 'sw.js')) as f:
        write(out, 'sw.js', f.read())
    links = ''.join(f'<li><a href="{p}.html">{html.escape(n)}</a></li>' for p, n in pages)
    write(out, 'index.html', '<!doctype html>\n<html lang="en"><head><meta charset="utf-8">'
          '<meta name="viewport" content="width=device-width, initial-scale=1">'
          f'<title>The games in the browser</title></head><body><ul>{links}</ul></body></html>\n')

    # Files of earlier builds (other hashes, the unhashed names of older builds) go.
    ours = re.compile(r'^(%s)[.-]' % '|'.join(products))
    for name in os.listdir(out):
        base = re.sub(r'\.(br|gz|tmp)$', '', name)
        if base not in keep and (ours.match(base) or base in ('index.html', 'sw.js')):
            os.remove(os.path.join(out, name))
    compress(out, sorted(keep))
    total = {p: sum(os.path.getsize(os.path.join(out, n + '.br')) for n in keep if n.startswith(p))
             for p in products}
    print('package: ' + ', '.join(f'{p} {b} bytes brotli' for p, b in total.items()))


if __name__ == '__main__':
    main()
