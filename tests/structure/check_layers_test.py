#!/usr/bin/env python3
"""The layer check refuses each kind of include the table forbids, and passes what it allows."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_layers.py')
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


def check(extra_files):
    with tempfile.TemporaryDirectory() as src:
        for name, text in {**FILES, **extra_files, 'layers.txt': TABLE}.items():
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


if __name__ == '__main__':
    unittest.main()
