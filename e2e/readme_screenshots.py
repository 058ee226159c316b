#!/usr/bin/env python3
"""Takes the README's screenshots of KVNRES in DOSBox, with real keys:

    e2e/readme_screenshots.py [--build-dir build] [--out docs/images]

At the prompt, with the macros of samples/prompt.txt loaded as ./run.sh
loads them: F5 plays a macro, Ctrl+Alt+M shows the menu, Alt+= starts a
recording (record prompt), the menu during the recording shows the busy items and
the status, and F9 plays the recording back. Needs what the end-to-end tests need (DOSBox, Xvfb,
xdotool, xwd and ImageMagick's convert).
"""
import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import harness  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default=os.path.join(os.path.dirname(HERE), "build"))
    parser.add_argument("--out", default=os.path.join(os.path.dirname(HERE), "docs", "images"))
    arguments = parser.parse_args()
    os.environ["KEYVANE_BUILD_DIR"] = os.path.abspath(arguments.build_dir)
    os.makedirs(arguments.out, exist_ok=True)
    import engine_support as support  # after the build folder is known

    with open(os.path.join(harness.source_dir(), "samples", "prompt.txt"), encoding="latin-1") as f:
        macros = support.compile_listing(f.read())
    with harness.XServer() as xserver, harness.DosBox(xserver, name="readme") as dos:
        dos.copy_programs("KVNRES")
        dos.write_file("PROMPT.KVN", macros)
        dos.batch("@ECHO OFF", "CLS", "KVNRES PROMPT.KVN", "ECHO ready> READY.MRK", "COMMAND")
        dos.start()
        dos.wait_for_file("READY.MRK")
        time.sleep(1.0)
        shots = [
            (["type:cls\n"], 0.5, None),
            (["F5"], 1.0, None),
            (["ctrl+alt+m"], 0.6, "popup-menu.png"),
            (["Escape", "alt+equal"], 0.6, "record-prompt.png"),
            (["F9"], 0.4, None),
            (["type:echo Recorded with Alt+= and played with F9"], 0.2, None),
            (["ctrl+alt+m"], 0.6, "recording.png"),
            (["Escape", "type:\n", "alt+minus"], 0.5, None),
            (["F9"], 1.0, "playback.png"),
        ]
        for keys, pause, picture in shots:
            for key in keys:
                if key.startswith("type:"):
                    dos.type_text(key[5:])
                else:
                    dos.press(key)
            time.sleep(pause)
            if picture:
                print(dos.screenshot(os.path.join(arguments.out, picture)))
        dos.type_text("exit\n")
        dos.wait_until_finished()
    return 0


if __name__ == "__main__":
    sys.exit(main())
