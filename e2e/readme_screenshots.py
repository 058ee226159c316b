#!/usr/bin/env python3
"""Takes the README's screenshots in DOSBox, with real keys, on a drive that
holds what ./run.sh puts there (the five programs, the samples,
PROMPT.KVN) and nothing of the harness:

    e2e/readme_screenshots.py [--build-dir build] [--out docs/images]

With the macros of samples/prompt.txt loaded as ./run.sh loads them: F5
plays a macro, Ctrl+Alt+M shows the menu, Alt+= starts a recording (record
prompt), the menu during the recording shows the busy items and the status,
F9 plays the recording back; then the README's first macro: a compile error,
the compile once the text is right, loading it with the menu and playing it;
and a question of KVNCFG. Needs what the end-to-end tests need (DOSBox,
Xvfb, xdotool, xwd and ImageMagick's convert).
"""
import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import harness  # noqa: E402

PROGRAMS = ("KVNRES", "KVNRUN", "KVN2TXT", "TXT2KVN", "KVNCFG")
FIRST_WITH_A_MISTAKE = b"Shift+F1 lists the directory, wide.\r\nMacro:<Shift F1>\r\ndir /w<Entr>\r\nEndmacro\r\n"
FIRST = b"Shift+F1 lists the directory, wide.\r\nMacro:<Shift F1>\r\ndir /w<Enter>\r\nEndmacro\r\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default=os.path.join(os.path.dirname(HERE), "build"))
    parser.add_argument("--out", default=os.path.join(os.path.dirname(HERE), "docs", "images"))
    arguments = parser.parse_args()
    os.environ["KEYVANE_BUILD_DIR"] = os.path.abspath(arguments.build_dir)
    os.makedirs(arguments.out, exist_ok=True)
    import engine_support as support  # after the build folder is known

    samples = os.path.join(harness.source_dir(), "samples")
    with open(os.path.join(samples, "prompt.txt"), encoding="latin-1") as f:
        macros = support.compile_listing(f.read())
    with harness.XServer() as xserver, harness.DosBox(xserver, name="readme") as dos:
        dos.copy_programs(*PROGRAMS)
        for name in sorted(os.listdir(samples)):
            dos.copy_in(os.path.join(samples, name), name.upper())
        dos.write_file("PROMPT.KVN", macros)
        dos.batch("@ECHO OFF", "KVNRES PROMPT.KVN", "ECHO ready> READY.MRK", "COMMAND")
        dos.start()
        dos.wait_for_file("READY.MRK")
        # The harness's own files leave the drive; DOSBox forgets them at
        # RESCAN. The batch never goes on (DOSBox is stopped at the end).
        for name in ("READY.MRK", harness.BATCH_NAME):
            os.remove(os.path.join(dos.drive, name))
        time.sleep(1.0)

        def shoot(steps):
            for keys, pause, picture in steps:
                for key in keys:
                    if key.startswith("type:"):
                        dos.type_text(key[5:])
                    else:
                        dos.press(key)
                time.sleep(pause)
                if picture:
                    print(dos.screenshot(os.path.join(arguments.out, picture)))

        shoot([
            (["type:rescan\n", "type:cls\n"], 0.5, None),
            (["F5"], 1.0, None),
            (["ctrl+alt+m"], 0.6, "popup-menu.png"),
            (["Escape", "alt+equal"], 0.6, "record-prompt.png"),
            (["F9"], 0.4, None),
            (["type:echo Recorded with Alt+= and played with F9"], 0.2, None),
            (["ctrl+alt+m"], 0.6, "recording.png"),
            (["Escape", "type:\n", "alt+minus"], 0.5, None),
            (["F9"], 1.0, "playback.png"),
        ])
        dos.write_file("FIRST.TXT", FIRST_WITH_A_MISTAKE)
        shoot([(["type:cls\n", "type:rescan\n", "type:type first.txt\n", "type:txt2kvn first\n"], 1.5,
                "compile-error.png")])
        dos.write_file("FIRST.TXT", FIRST)
        shoot([
            (["type:cls\n", "type:rescan\n", "type:txt2kvn first\n"], 1.5, None),
            (["ctrl+alt+m", "l", "Escape"], 0.5, None),
            (["type:first\n"], 1.0, None),
            (["shift+F1"], 1.5, "first-macro.png"),
        ])
        shoot([
            (["type:cls\n", "type:kvncfg kvnres\n"], 2.0, None),
            (["Return"], 1.0, "kvncfg.png"),
            (["Escape", "Escape", "Escape"], 1.0, None),
        ])
        dos.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
