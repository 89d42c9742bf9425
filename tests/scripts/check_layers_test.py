#!/usr/bin/env python3
"""The layer check passes on the tree and fails, naming file and line, on a
planted upward include."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(TOP, 'scripts', 'check-layers')


def run(*args):
    p = subprocess.run([sys.executable, CHECK] + list(args), capture_output=True, text=True)
    return p.returncode, p.stdout


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        os.makedirs(os.path.join(self.root, 'scripts'))
        shutil.copy(os.path.join(TOP, 'scripts', 'layers.txt'), os.path.join(self.root, 'scripts'))

    def tearDown(self):
        shutil.rmtree(self.root)

    def plant(self, rel, text):
        path = os.path.join(self.root, 'src', rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)

    def test_tree_passes(self):
        code, out = run()
        self.assertEqual(code, 0, out)

    def test_cases(self):
        cases = [
            # (files, exit code, expected line of output)
            ({'sound/Low.h': '#include "core/global.h"\n', 'core/global.h': ''}, 0, None),
            ({'core/Low.h': '\n#include "sound/High.h"\n', 'sound/High.h': ''}, 1,
             'src/core/Low.h:2: core may not include "sound/High.h" (sound)'),
            ({'charts/A.h': '#include "B.h"\n', 'charts/B.h': ''}, 1,
             'src/charts/A.h:1: "B.h" is not named by its path from src/'),
            ({'arch/Sound/Drv.cpp': '#include "sound/S.h"\n', 'sound/S.h': ''}, 0, None),
            ({'arch/Threads/T.cpp': '#include "sound/S.h"\n', 'sound/S.h': ''}, 1,
             'src/arch/Threads/T.cpp:1: arch/Threads may not include "sound/S.h" (sound)'),
            ({'engine/EngineMain.cpp': '#include "arcade/X.h"\n', 'arcade/X.h': ''}, 0, None),
            ({'engine/Screen.cpp': '#include "arcade/X.h"\n', 'arcade/X.h': ''}, 1,
             'src/engine/Screen.cpp:1: engine may not include "arcade/X.h" (arcade)'),
            ({'nowhere/X.h': ''}, 1, 'src/nowhere/X.h: in no folder of scripts/layers.txt'),
        ]
        for files, want, line in cases:
            with self.subTest(files=files):
                shutil.rmtree(os.path.join(self.root, 'src'), ignore_errors=True)
                for rel, text in files.items():
                    self.plant(rel, text)
                code, out = run('--root', self.root)
                self.assertEqual(code, want, out)
                if line:
                    self.assertIn(line, out.splitlines())


if __name__ == '__main__':
    unittest.main()
