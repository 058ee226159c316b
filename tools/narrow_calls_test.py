#!/usr/bin/env python3
"""Which functions narrow_calls.py gives 16-bit calls and returns, on small
pieces of g++ -m16 output: a wrong yes breaks the program at run time."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import narrow_calls  # noqa: E402


def program(*functions, extra=''):
    """A .code16gcc file: `caller`, global as an interrupt handler that
    assembly calls, calls each function by name; then the functions."""
    lines = ['\t.code16gcc', '\t.text', '\t.globl\tcaller', '\t.type\tcaller, @function', 'caller:']
    lines += ['\tcall\t' + name for name, _ in functions]
    lines += ['\tret', '\t.size\tcaller, .-caller']
    for name, body in functions:
        lines += ['\t.type\t' + name + ', @function', name + ':']
        lines += ['\t' + line for line in body]
        lines += ['\t.size\t' + name + ', .-' + name]
    return (('\n'.join(lines)) + '\n' + extra).split('\n')


def narrowed_names(lines):
    out, kept = narrow_calls.narrow(lines)
    kept_names = {f.name for f in kept}
    names = {line[:-1] for line in lines if line.endswith(':') and not line.startswith('.')}
    return names - kept_names, out


class NarrowCallsTest(unittest.TestCase):
    def test_which_functions_take_16_bit_returns(self):
        cases = [
            ('a leaf', ['movl %eax, %edx', 'ret'], '', True),
            ('locals below its entry depth', ['pushl %ebx', 'subl $8, %esp', 'movl 4(%esp), %eax',
                                              'leal 8(%esp), %edx', 'addl $8, %esp', 'popl %ebx', 'ret'], '', True),
            ('a stack argument', ['movl 4(%esp), %eax', 'ret'], '', False),
            ('a stack argument after a push', ['pushl %ebx', 'movl 8(%esp), %eax', 'popl %ebx', 'ret'], '', False),
            ('its return address read', ['movl (%esp), %eax', 'ret'], '', False),
            ('a pointer to its return address', ['movl %esp, %eax', 'ret'], '', False),
            ('a frame pointer', ['pushl %ebp', 'movl %esp, %ebp', 'popl %ebp', 'ret'], '', False),
            ('16-bit pushes counted as 2 bytes', ['pushw %ds', 'movl 2(%esp), %eax', 'popw %ds', 'ret'], '', False),
            ('a depth that differs at a label', ['testl %eax, %eax', 'je .L9', 'pushl %ebx', '.L9:',
                                                 'ret'], '', False),
            ('a return at another depth', ['pushl %ebx', 'ret'], '', False),
            ('arguments popped on return', ['ret $4'], '', False),
            ('a tail call into assembly, which returns with retl', ['jmp dosCallVector'], '', False),
            ('a conditional tail call into assembly', ['testl %eax, %eax', 'jne dosCallVector', 'ret'], '', False),
            ('an unknown change of the stack pointer', ['movl %eax, %esp', 'ret'], '', False),
            ('global', ['ret'], '\t.globl\tf', False),
            ('an alias', ['ret'], '\t.set\tg_alias, f', False),
            ('its address in data', ['ret'], '\t.section .rodata\n\t.long\tf', False),
        ]
        for name, body, extra, narrows in cases:
            with self.subTest(name):
                narrowed, out = narrowed_names(program(('f', body), extra=extra))
                self.assertEqual('f' in narrowed, narrows)
                self.assertEqual('\tcallw\tf' in out, narrows)
                self.assertEqual(any(line.strip().startswith('retw') for line in out), narrows)

    def test_calls_of_assembly_stubs_with_a_near_entry(self):
        stub = '_ZN8platform7dosCallEt'
        cases = [
            ('a direct call goes to the near entry', 'calll\t' + stub, '\tcallw\t' + stub + '.near'),
            ('a call without suffix too', 'call\t' + stub, '\tcallw\t' + stub + '.near'),
            ('a tail jump keeps the 4-byte entry', 'jmp\t' + stub, '\tjmp\t' + stub),
            ('its address keeps the 4-byte entry', 'movl\t$' + stub + ', %eax', '\tmovl\t$' + stub + ', %eax'),
            ('another assembly function keeps its call', 'calll\tdosMoveDownAndKeep', '\tcalll\tdosMoveDownAndKeep'),
        ]
        for name, instruction, expected in cases:
            with self.subTest(name):
                lines = ['\t.code16gcc', '\t.text', '\t.globl\tcaller', '\t.type\tcaller, @function', 'caller:',
                         '\t' + instruction, '\tret', '\t.size\tcaller, .-caller']
                out, _ = narrow_calls.narrow(lines)
                self.assertIn(expected, out)
        # A function of this file that happens to bear the name is its own.
        narrowed, out = narrowed_names(program((stub, ['ret'])))
        self.assertIn('\tcallw\t' + stub, out)

    def test_address_taken_keeps_the_function_and_its_calls(self):
        lines = program(('f', ['ret']), ('g', ['movl $f, %eax', 'ret']))
        narrowed, out = narrowed_names(lines)
        self.assertNotIn('f', narrowed)
        self.assertIn('g', narrowed)
        self.assertIn('\tcall\tf', out)
        self.assertIn('\tcallw\tg', out)

    def test_functions_joined_by_a_tail_call_share_one_convention(self):
        # g jumps into f: f's return pops the address g was called with.
        both_plain = program(('f', ['ret']), ('g', ['jmp f']))
        self.assertTrue({'f', 'g'} <= narrowed_names(both_plain)[0])
        # f takes a stack argument, so g must stay at 4 bytes too.
        one_kept = program(('f', ['movl 4(%esp), %eax', 'ret']), ('g', ['xorl %eax, %eax', 'jne f', 'ret']))
        narrowed, out = narrowed_names(one_kept)
        self.assertFalse({'f', 'g'} & narrowed)
        self.assertIn('\tcall\tg', out)

    def test_depths_known_only_from_a_later_jump_are_checked(self):
        # .L2 is reached only by the backward jump, after a push: the read
        # there is of a stack argument.
        body = ['pushl %ebx', 'jmp .L3', '.L2:', 'movl 8(%esp), %eax', 'popl %ebx', 'ret',
                '.L3:', 'jmp .L2']
        self.assertNotIn('f', narrowed_names(program(('f', body)))[0])
        # The same read at the end of a chain of ten such jumps: one pass
        # of the depth search per label.
        chain = ['pushl %ebx', 'jmp .L0', '.L10:', 'movl 8(%esp), %eax', 'popl %ebx', 'ret']
        for k in range(9, -1, -1):
            chain += ['.L%d:' % k, 'jmp .L%d' % (k + 1)]
        self.assertNotIn('f', narrowed_names(program(('f', chain)))[0])

    def test_a_jump_into_another_functions_body_keeps_both(self):
        # As a hot/cold split leaves it: f's unlikely part lies in f.cold,
        # reached through a local label, and returns for f there.
        hot = ['pushl %ebx', 'testl %eax, %eax', 'jne .L7', 'popl %ebx', 'ret']
        cold = ['.L7:', 'movl $1, %eax', 'popl %ebx', 'ret']
        narrowed, out = narrowed_names(program(('f', hot), ('f.cold', cold)))
        self.assertFalse({'f', 'f.cold'} & narrowed)
        self.assertFalse(any(line.strip().startswith('retw') for line in out))


@unittest.skipUnless(shutil.which('as') and shutil.which('objdump'), 'needs as and objdump')
class LinkedCheckTest(unittest.TestCase):
    """The check after the link, on small assembled pieces."""

    def problems(self, source):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'piece')
            with open(path + '.s', 'w') as f:
                f.write('\t.code16gcc\n\t.text\n' + source)
            subprocess.run(['as', '--32', '-o', path + '.o', path + '.s'], check=True)
            return narrow_calls.check_linked('objdump', path + '.o')

    def test_calls_that_match_their_returns_pass(self):
        self.assertEqual(self.problems('f:\n\tretw\ng:\n\tretl\nh:\n\tcallw f\n\tcalll g\n\tcalll h2\n'
                                       'h2:\n\tjmp g\n'), [])

    def test_a_16_bit_call_of_a_4_byte_return_fails(self):
        self.assertEqual(len(self.problems('f:\n\tretl\nh:\n\tcallw f\n\tretl\n')), 1)

    def test_a_return_reached_by_a_jump_counts(self):
        # g jumps into f, which returns with 4 bytes: g's 16-bit caller breaks.
        found = self.problems('f:\n\tretl\ng:\n\tjmp f\nh:\n\tcallw g\n\tretl\n')
        self.assertEqual(len(found), 1)
        self.assertIn('g', found[0])

    def test_a_return_reached_by_a_jump_into_a_body_counts(self):
        # g jumps past the start of f: f's 4-byte return is g's as well.
        found = self.problems('f:\n\tnop\n1:\tretl\ng:\n\tjmp 1b\nh:\n\tcallw g\n\tretl\n')
        self.assertEqual(len(found), 1)
        self.assertIn('g', found[0])


if __name__ == '__main__':
    unittest.main()
