#!/usr/bin/env python3
"""The layer check refuses each kind of include the table forbids, and passes what it allows."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_layers.py')
PROGRAM_TABLE = os.path.join(os.path.dirname(CHECK), '..', '..', 'src', 'layers.txt')
TABLE = '''low:
mid: low
sealed inner: mid
top: inner
outer: mid !low
'''
FILES = {
    'low/a.h': '',
    'low/detail/steps.h': '',
    'mid/b.h': '#include "low/a.h"\n',
    'mid/b.cpp': '#include "b.h"\n#include <vector>\n',
    'inner/c.h': '#include "mid/b.h"\n',
    'top/d.cpp': '#include "inner/c.h"\n',
    'outer/h.cpp': '#include "mid/b.h"\n',
}


def check(extra_files, base_files=FILES, table=TABLE):
    with tempfile.TemporaryDirectory() as src:
        for name, text in {**base_files, **extra_files, 'layers.txt': table}.items():
            os.makedirs(os.path.join(src, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(src, name), 'w', encoding='utf-8') as f:
                f.write(text)
        run = subprocess.run([sys.executable, CHECK, src], capture_output=True, text=True)
        return run.returncode, run.stdout


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_follows_the_table_passes(self):
        self.assertEqual(check({}), (0, ''))

    def test_each_kind_of_violation_fails_and_is_named(self):
        cases = [
            ('an upward include', {'low/e.cpp': '#include "mid/b.h"\n'}, 'low may not use mid'),
            ('a detail of another folder', {'mid/e.cpp': '#include "low/detail/steps.h"\n'}, 'a detail of low'),
            ('through a sealed folder', {'top/e.cpp': '#include "mid/b.h"\n'}, 'top may not use mid'),
            ('a folder named with "!"', {'outer/e.cpp': '#include "low/a.h"\n'}, 'outer may not use low'),
            ('a folder outside the table', {'other/e.cpp': ''}, 'not in the layer table'),
        ]
        for what, files, message in cases:
            with self.subTest(what):
                status, out = check(files)
                self.assertEqual(status, 1)
                self.assertIn(message, out)

    def test_a_folder_uses_its_own_detail_and_what_lies_below_through_others(self):
        status, out = check({'low/f.cpp': '#include "detail/steps.h"\n', 'inner/g.cpp': '#include "low/a.h"\n'})
        self.assertEqual((status, out), (0, ''))


class ProgramTable(unittest.TestCase):
    """The program's own table: the window reaches documents only through the controller."""

    HEADERS = ('mupdf/context.h', 'engine/base/affine.h', 'session/docstate.h')

    def setUp(self):
        with open(PROGRAM_TABLE, encoding='utf-8') as f:
            self.table = f.read()

    def probe(self, folder, header):
        return check({f'{folder}/probe.cpp': f'#include "{header}"\n'}, {h: '' for h in self.HEADERS}, self.table)

    def test_the_window_and_its_shared_parts_include_no_mupdf_engine_or_session_header(self):
        for folder in ('app', 'app/common', 'viewer'):
            for header in self.HEADERS:
                with self.subTest(folder=folder, header=header):
                    status, out = self.probe(folder, header)
                    self.assertEqual(status, 1)
                    self.assertIn(f'{folder} may not use {os.path.dirname(header)}', out)

    def test_the_controller_includes_them(self):
        for header in self.HEADERS:
            with self.subTest(header=header):
                self.assertEqual(self.probe('app/controller', header), (0, ''))


if __name__ == '__main__':
    unittest.main()
