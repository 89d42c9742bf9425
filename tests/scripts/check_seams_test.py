#!/usr/bin/env python3
"""The seam check passes on the tree and fails on a planted seam that only
tests fill, on a function only tests call, and on a stale list entry."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(TOP, 'scripts', 'check-seams')

SETTER_H = '''class Lamp
{
public:
	typedef float (*BeatFn)();
	static void SetBeatFn( BeatFn fn );
};
'''
SETTER_CPP = 'void Lamp::SetBeatFn( BeatFn fn ) { g_Fn = fn; }\n'
HOOKS_H = '''#include <functional>
struct LampHooks
{
	std::function<float()> GetBeat;
	// Answers with the default of an unfilled hook.
	float Beat() const { return GetBeat ? GetBeat() : 0; }
};
'''
HANDED_OVER_H = '''struct DisplayFns
{
	float (*GetMusicBeat)() = nullptr;
};
void SetDisplayFns( const DisplayFns &fns );
'''
TEST_CALLS = 'TEST( Lamp, Beats ) { Lamp::SetBeatFn( Fake ); LampHooks h; h.GetBeat = Fake; Lamp().Flash(); }\n'


def run(root, *args):
    p = subprocess.run([sys.executable, CHECK, '--root', root] + list(args), capture_output=True, text=True)
    return p.returncode, p.stdout


class CheckSeams(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        os.makedirs(os.path.join(self.root, 'scripts'))

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)

    def test_tree_passes(self):
        p = subprocess.run([sys.executable, CHECK], capture_output=True, text=True)
        self.assertEqual(p.returncode, 0, p.stdout)

    def test_cases(self):
        base = {'src/input/Lamp.h': SETTER_H, 'src/input/Lamp.cpp': SETTER_CPP,
                'src/input/LampHooks.h': HOOKS_H, 'tests/input/Lamp_test.cpp': TEST_CALLS}
        flash_h = SETTER_H.replace('static void SetBeatFn', 'void Flash();\n\tstatic void SetBeatFn')
        fills = 'void Connect() { Lamp::SetBeatFn( RealBeat ); LampHooks h; h.GetBeat = [] { return 1.f; }; }\n'
        cases = [
            # (files over the base, list, exit code, lines of output expected)
            ({}, '', 1, ['src/input/Lamp.h: SetBeatFn: a setter nothing under src/ fills',
                         'src/input/LampHooks.h: GetBeat: a hook nothing under src/ assigns']),
            # Emptied at shutdown only: still unfilled.
            ({'src/engine/Seams.cpp': 'void Disconnect() { Lamp::SetBeatFn( nullptr ); LampHooks h; h.GetBeat = nullptr; }\n'},
             '', 1, ['SetBeatFn: a setter', 'GetBeat: a hook']),
            ({'src/engine/Seams.cpp': fills}, '', 0, []),
            # Named with a reason, the planted seams pass.
            ({}, 'src/input/Lamp.h SetBeatFn: tests replace the clock\nsrc/input/LampHooks.h GetBeat: the same\n', 0, []),
            # A reason is needed.
            ({}, 'src/input/Lamp.h SetBeatFn\n', 1, ['expected "src/path/Header.h Name [Name ...]: why"']),
            # A list entry the engine has come to fill is stale.
            ({'src/engine/Seams.cpp': fills}, 'src/input/Lamp.h SetBeatFn: tests replace the clock\n', 1,
             ['src/input/Lamp.h SetBeatFn is no longer left to tests alone']),
            # A function only tests call.
            ({'src/input/Lamp.h': flash_h, 'src/engine/Seams.cpp': fills}, '', 1,
             ['src/input/Lamp.h: Flash: only tests call it']),
            ({'src/input/Lamp.h': flash_h, 'src/engine/Seams.cpp': fills + 'void Blink( Lamp *p ) { p->Flash(); }\n'}, '', 0, []),
            # A namesake in another class hides nothing, called on its object
            # or by its class's name.
            ({'src/input/Lamp.h': flash_h, 'src/engine/Seams.cpp': fills,
              'src/input/Door.h': 'class Door\n{\npublic:\n\tvoid Flash();\n\tstatic void Shut();\n};\n',
              'src/input/Door.cpp': '#include "input/Door.h"\nvoid Open( Door *d ) { d->Flash(); Door::Shut(); }\n'}, '', 1,
             ['src/input/Lamp.h: Flash: only tests call it']),
            # An override is called through its base's pointer.
            ({'src/input/Lamp.h': flash_h.replace('void Flash();', 'virtual void Flash();'), 'src/engine/Seams.cpp': fills,
              'src/input/Spot.h': 'class Spot : public Lamp\n{\npublic:\n\tvoid Flash() override;\n};\n',
              'tests/input/Spot_test.cpp': 'TEST( Spot, Flashes ) { Spot().Flash(); }\n',
              'src/input/Blink.cpp': 'void Blink( Lamp *p ) { p->Flash(); }\n'}, '', 0, []),
            # A hooks struct handed over whole, in braces, is filled.
            ({'src/engine/Seams.cpp': fills, 'src/display/DisplayFns.h': HANDED_OVER_H,
              'src/engine/Display.cpp': 'void Start() { SetDisplayFns( { [] { return 1.f; } } ); }\n'}, '', 0, []),
            ({'src/engine/Seams.cpp': fills, 'src/display/DisplayFns.h': HANDED_OVER_H,
              'src/engine/Display.cpp': 'void Start() { DisplayFns f; SetDisplayFns( f ); }\n'}, '', 1,
             ['src/display/DisplayFns.h: GetMusicBeat: a hook nothing under src/ assigns']),
        ]
        for files, listed, want, lines in cases:
            with self.subTest(files=sorted(files), listed=listed):
                shutil.rmtree(self.root)
                os.makedirs(os.path.join(self.root, 'scripts'))
                for rel, text in dict(base, **files).items():
                    self.write(rel, text)
                self.write('scripts/seams-test-only.txt', listed)
                code, out = run(self.root)
                self.assertEqual(code, want, out)
                for line in lines:
                    self.assertIn(line, out)


if __name__ == '__main__':
    unittest.main()
