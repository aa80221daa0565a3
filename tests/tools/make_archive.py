#!/usr/bin/env python3
"""Archives for the archive tests, made with python's own modules.

  make_archive.py hostile OUT.zip   entries with hostile names and a link
  make_archive.py zip OUT.zip NAME=TEXT ...
  make_archive.py bz2 OUT.bz2 TEXT
"""
import bz2
import sys
import zipfile


def hostile(path):
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr('../evil1.xsp', 'climbs out')
        z.writestr('/abs/evil2.xsp', 'absolute')
        z.writestr('sub/../../evil3.pat', 'climbs out twice')
        z.writestr('..', 'dots')
        z.writestr('sub/good.xsp', 'good pattern')
        z.writestr('colors.rgb', 'companion')
        z.writestr('readme.doc', 'not a pattern')
        link = zipfile.ZipInfo('link.xsp')
        link.create_system = 3
        link.external_attr = (0o120777 << 16)
        z.writestr(link, '/etc/passwd')
        rel = zipfile.ZipInfo('rel.pat')
        rel.create_system = 3
        rel.external_attr = (0o120777 << 16)
        z.writestr(rel, '../outside.pat')


def main():
    kind, out = sys.argv[1], sys.argv[2]
    if kind == 'hostile':
        hostile(out)
    elif kind == 'zip':
        with zipfile.ZipFile(out, 'w') as z:
            for arg in sys.argv[3:]:
                name, text = arg.split('=', 1)
                z.writestr(name, text)
    elif kind == 'bz2':
        with open(out, 'wb') as f:
            f.write(bz2.compress(sys.argv[3].encode()))
    else:
        sys.exit('usage')


if __name__ == '__main__':
    main()
