"""The FreeDOS sessions that hang most on timing and on DOS, again with DOS
in V86 mode under the 386 memory manager, where every hardware interrupt
and every INT reaches the engine through the manager's reflection, HLT and
some port accesses trap to it, and DOS sits in the HMA: keyboard handlers
that take their time, one that eats keys, the
keypad's hot keys, a Ctrl+Break pending when the menu opens and typed at
its prompts, and Ctrl+Break at KVNRUN's DOS calls. The tests are the plain
machine's, unchanged.
"""
import unittest

import test_freedos_keyboard_handlers as keyboard_handlers
import test_freedos_launchers as launchers
import test_freedos_popup as popup


class SlowKeyboardHandlersUnderTheManager(keyboard_handlers.FreeDosSlowKeyboardHandlerTests):
    memory_manager = True


class KeyEaterUnderTheManager(keyboard_handlers.FreeDosKeyEaterTests):
    memory_manager = True


class KeypadHotKeysUnderTheManager(keyboard_handlers.FreeDosKeypadHotKeyTests):
    memory_manager = True


class PendingBreakUnderTheManager(popup.PendingBreakTests):
    memory_manager = True


class KvnrunBreakUnderTheManager(launchers.WayOutTests):
    memory_manager = True
    # The Abort answer is DOS's and the shell's business, the same in V86
    # mode, and the longest of these sessions (a missing floppy's retries):
    # only the plain machine runs it.
    test_a_critical_error_under_kvnrun = None


if __name__ == "__main__":
    unittest.main()
