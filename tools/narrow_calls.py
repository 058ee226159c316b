#!/usr/bin/env python3
"""Assembler front for the whole-program DOS link: 16-bit calls where they are safe.

g++ -m16 emits .code16gcc, where every call pushes a 4-byte return address
(66h E8h and a 32-bit displacement: 6 bytes) and every ret pops one (66h C3h).
A function that never looks at its return address or above it, whose address
is never taken and which nobody outside this file can call, works just as
well with a 2-byte return address: its callers then use `callw` (3 bytes)
and it returns with `retw` (1 byte). This script finds those functions in
the assembly that the link-time optimiser hands to the assembler, rewrites
their calls and returns, and runs the real assembler on the result. Calls
of the few assembly stubs that have a second entry returning with retw
(NEAR_ASSEMBLY_ENTRIES) become 16-bit calls of that entry.

A function keeps the 4-byte convention when anything about it is not plain:
it is global or weak (assembly files call the interrupt handlers), its name
appears anywhere but as the target of a direct call or a jump (a function
pointer, a table, an alias), it reads or writes at or above its entry stack
pointer (stack arguments: more than three, or a structure passed by value),
it changes the stack pointer in a way not followed here, or its stack depth
does not agree at a label or at a return. Functions that jump into one
another (tail calls) share one return address and so one convention.

Usage (as the `as` that g++ finds through -B): narrow_calls.py REAL_AS args...
The input file is the argument ending in .s; every other argument goes on to
the real assembler unchanged. KEYVANE_NARROW_CALLS_REPORT=file appends the
functions kept at 4 bytes and why.
"""
import os
import re
import subprocess
import sys
import tempfile

SYMBOL = r'[A-Za-z_.][\w.$]*'
# Assembly functions with a second entry that returns with retw, named as
# the function with NEAR_ENTRY_SUFFIX behind it (platform/dos/near_entries.h):
# direct calls of them from this file go there, as 16-bit calls.
NEAR_ASSEMBLY_ENTRIES = frozenset([
    '_ZN8platform7dosCallEt',
    '_ZN8platform16callVideoServiceEtt',
    '_ZN8platform19callKeyboardServiceEt',
    '_ZN8platform18takeKeyboardBufferEPttb',  # platform/dos/keyboard_buffer.S
    'dosCallVector',
    'dosWaitOnChainStack',
    'dosRunOnStack',
])
NEAR_ENTRY_SUFFIX = '.near'
STACK_OPERAND = re.compile(r'(-?\w*)\(%e?sp(?:,[^)]*)?\)')
JUMP = re.compile(r'^j[a-z]+$')


class Function:
    def __init__(self, name):
        self.name = name
        self.lines = []      # indexes into the file's lines
        self.reasons = []    # why it keeps 4-byte returns; empty: it may narrow

    def refuse(self, reason):
        if reason not in self.reasons:
            self.reasons.append(reason)


def split_instruction(line):
    """Mnemonic and operand text of an instruction line, or None."""
    text = line.split('#', 1)[0].strip()
    if not text or text.startswith('.') or text.endswith(':'):
        return None
    parts = text.split(None, 1)
    mnemonic = parts[0]
    if mnemonic in ('rep', 'repe', 'repz', 'repne', 'repnz', 'lock') and len(parts) > 1:
        parts = parts[1].split(None, 1)
        mnemonic = parts[0]
    return mnemonic, parts[1] if len(parts) > 1 else ''


def split_operands(text):
    operands, depth, current = [], 0, ''
    for c in text:
        if c == ',' and depth == 0:
            operands.append(current.strip())
            current = ''
            continue
        depth += c == '('
        depth -= c == ')'
        current += c
    if current.strip():
        operands.append(current.strip())
    return operands


def push_bytes(mnemonic, operands):
    """Bytes a push (+) or pop (-) moves the stack pointer in .code16gcc, None if not one."""
    base = mnemonic.rstrip('lw')
    if base not in ('push', 'pop', 'pushf', 'popf'):
        return None
    size = 2 if mnemonic.endswith('w') and mnemonic not in ('pushf', 'popf') else 4
    if mnemonic in ('push', 'pop') and operands and re.fullmatch(r'%[a-d]x|%[sd]i|%bp|%sp', operands[0]):
        size = 2
    return size if base.startswith('push') else -size


def analyse_stack(function, lines, defined):
    """Follows the stack depth through the function; refuses on anything unclear."""
    body = [(i, lines[i]) for i in function.lines]
    label_depth = {}
    # Each pass ends once no label gains a depth: at most one pass per
    # label, however far back the jumps that give them their depths lie.
    while True:
        depth = 0  # bytes below the return address
        changed = False
        for _, line in body:
            stripped = line.split('#', 1)[0].strip()
            if re.fullmatch(SYMBOL + ':', stripped):
                label = stripped[:-1]
                known = label_depth.get(label)
                if depth is None:
                    depth = known
                elif known is None:
                    label_depth[label] = depth
                    changed = True
                elif known != depth:
                    function.refuse('stack depth differs at ' + label)
                    return
                continue
            parsed = split_instruction(line)
            if parsed is None or depth is None:
                continue
            mnemonic, operand_text = parsed
            operands = split_operands(operand_text)
            for operand in operands:
                for match in STACK_OPERAND.finditer(operand):
                    offset = match.group(1)
                    if offset and not re.fullmatch(r'-?\d+', offset):
                        function.refuse('symbolic stack offset')
                        return
                    if int(offset or 0) - depth >= 0:
                        function.refuse('reaches its return address or arguments')
                        return
            if mnemonic in ('ret', 'retl'):
                if operands:
                    function.refuse('pops arguments on return')
                    return
                if depth != 0:
                    function.refuse('returns at another stack depth')
                    return
                depth = None
                continue
            if JUMP.fullmatch(mnemonic):
                target = operands[0] if operands else ''
                if target.startswith('*'):
                    function.refuse('indirect jump')
                    return
                if target.startswith('.L'):
                    known = label_depth.get(target)
                    if known is None:
                        label_depth[target] = depth
                        changed = True
                    elif known != depth:
                        function.refuse('stack depth differs at ' + target)
                        return
                elif depth != 0:
                    function.refuse('jumps away below its entry depth')
                    return
                elif target not in defined:
                    # A tail call into assembly or another file: that code
                    # returns with retl.
                    function.refuse('jumps into code outside this file')
                    return
                if mnemonic == 'jmp':
                    depth = None
                continue
            moved = push_bytes(mnemonic, operands)
            if moved is not None:
                depth += moved
                continue
            destination = operands[-1] if operands else ''
            if destination in ('%esp', '%sp'):
                immediate = re.fullmatch(r'\$(\d+)', operands[0]) if len(operands) == 2 else None
                if mnemonic in ('subl', 'sub') and immediate:
                    depth += int(immediate.group(1))
                elif mnemonic in ('addl', 'add') and immediate:
                    depth -= int(immediate.group(1))
                elif mnemonic in ('leal', 'lea') and re.fullmatch(r'-?\d+\(%esp\)', operands[0]):
                    depth -= int(operands[0].split('(')[0])
                elif mnemonic == 'movzwl' and operands[0] == '%sp':
                    pass  # the upper half cleared: the same stack pointer in real mode
                else:
                    function.refuse('changes the stack pointer: ' + mnemonic)
                    return
                continue
            if mnemonic.startswith('xchg') and any(o in ('%esp', '%sp') for o in operands):
                function.refuse('changes the stack pointer: ' + mnemonic)
                return
            if mnemonic in ('leave', 'enter', 'lss', 'iret', 'iretw', 'iretl', 'lret', 'lretw', 'lretl',
                            'lcall', 'ljmp', 'pusha', 'popa', 'pushal', 'popal', 'pushaw', 'popaw'):
                function.refuse('uses ' + mnemonic)
                return
            if operands[:1] == ['%esp'] and destination == '%ebp':
                function.refuse('keeps a frame pointer')  # its arguments would lie at EBP offsets
                return
            if depth == 0 and any(o in ('%esp', '%sp') for o in operands[:-1]):
                function.refuse('takes the address of its return address')
                return
        if not changed:
            return


def narrow(lines):
    functions = {}
    order = []
    current = None
    types = set()
    for i, line in enumerate(lines):
        stripped = line.strip()
        match = re.match(r'\.type\s+(' + SYMBOL + r'),\s*@function', stripped)
        if match:
            types.add(match.group(1))
            continue
        match = re.fullmatch('(' + SYMBOL + '):', stripped)
        if match and match.group(1) in types:
            current = Function(match.group(1))
            functions[current.name] = current
            order.append(current)
            continue
        if current is not None and re.match(r'\.size\s+' + re.escape(current.name) + ',', stripped):
            current = None
            continue
        if current is not None:
            current.lines.append(i)

    # Every appearance of a function's name, and the tail calls between them.
    parent = {name: name for name in functions}

    def find(name):
        while parent[name] != name:
            parent[name] = parent[parent[name]]
            name = parent[name]
        return name

    owner = {}
    label_owner = {}
    for function in order:
        for i in function.lines:
            owner[i] = function
            label = re.fullmatch('(' + SYMBOL + '):', lines[i].split('#', 1)[0].strip())
            if label:
                label_owner[label.group(1)] = function
    token = re.compile(SYMBOL)
    for i, line in enumerate(lines):
        code = line.split('#', 1)[0].strip()
        if not code:
            continue
        if re.match(r'\.(globl|global|weak|weakref|set|equ|equiv)\b', code):
            for name in token.findall(code.split(None, 1)[1] if ' ' in code or '\t' in code else ''):
                if name in functions:
                    functions[name].refuse('global, weak or aliased')
            continue
        if re.match(r'\.(type|size|file|section|text|data|code16gcc|p2align|align)\b', code) or code.endswith(':'):
            continue
        parsed = split_instruction(line)
        if parsed is None:
            # A data directive naming a function: its address is stored.
            for name in token.findall(code):
                if name in functions:
                    functions[name].refuse('address stored in data')
            continue
        mnemonic, operand_text = parsed
        operands = split_operands(operand_text)
        direct_target = None
        if mnemonic in ('call', 'calll') and len(operands) == 1 and operands[0] in functions:
            direct_target = operands[0]
        elif JUMP.fullmatch(mnemonic) and len(operands) == 1 and operands[0] in functions:
            direct_target = operands[0]
            caller = owner.get(i)
            if caller is None:
                functions[direct_target].refuse('jumped to from outside a function')
            else:
                parent[find(caller.name)] = find(direct_target)
        elif JUMP.fullmatch(mnemonic) and len(operands) == 1 and operands[0] in label_owner:
            # Into a label of another function (a hot/cold split): the two
            # share stack depths and returns that neither analysis sees whole.
            caller, callee = owner.get(i), label_owner[operands[0]]
            if caller is not callee:
                for function in (caller, callee):
                    if function is not None:
                        function.refuse("jumps into or from another function's body")
        for name in token.findall(operand_text):
            if name in functions and name != direct_target:
                functions[name].refuse('address taken')

    for function in order:
        if not function.reasons:
            analyse_stack(function, lines, functions)
    # One convention for each group of functions that jump into one another.
    groups = {}
    for function in order:
        groups.setdefault(find(function.name), []).append(function)
    narrowed = set()
    for members in groups.values():
        if all(not m.reasons for m in members):
            narrowed.update(m.name for m in members)
        else:
            for m in members:
                if not m.reasons:
                    m.refuse('jumps into or from a function kept at 4 bytes')

    out = list(lines)
    for function in order:
        if function.name not in narrowed:
            continue
        for i in function.lines:
            parsed = split_instruction(lines[i])
            if parsed and parsed[0] in ('ret', 'retl'):
                out[i] = re.sub(r'\bretl?\b', 'retw', lines[i], count=1)
    for i, line in enumerate(lines):
        parsed = split_instruction(line)
        if parsed and parsed[0] in ('call', 'calll'):
            operands = split_operands(parsed[1])
            if len(operands) == 1 and operands[0] in narrowed:
                out[i] = re.sub(r'\bcalll?\b', 'callw', out[i], count=1)
            elif len(operands) == 1 and operands[0] in NEAR_ASSEMBLY_ENTRIES and operands[0] not in functions:
                out[i] = re.sub(r'\bcalll?(\s+)' + re.escape(operands[0]) + r'\b',
                                lambda m: 'callw' + m.group(1) + operands[0] + NEAR_ENTRY_SUFFIX, out[i], count=1)
    return out, [f for f in order if f.name not in narrowed]


def check_linked(objdump, elf):
    """After the link: every direct call must match how its callee returns.

    Reads the disassembly as 16-bit code: `call` pushes 2 bytes and `ret`
    pops 2, `calll` and `retl` 4. A function's returns include those of the
    functions it jumps into. Returns the mismatches found."""
    text = subprocess.run([objdump, '-d', '-mi8086', '--no-show-raw-insn', elf],
                          capture_output=True, text=True, check=True).stdout
    returns, jumps, calls = {}, {}, []
    current = None
    for line in text.split('\n'):
        label = re.match(r'^[0-9a-f]+ <([^>]+)>:$', line)
        if label:
            current = label.group(1)
            returns.setdefault(current, set())
            jumps.setdefault(current, set())
            continue
        parts = line.split('\t')
        if current is None or len(parts) < 2:
            continue
        instruction = parts[-1].split()
        if not instruction:
            continue
        mnemonic = instruction[0]
        # <f+0x12>: a jump into f's body reaches f's returns as well.
        target = re.search(r'<([^>+]+)(?:\+0x[0-9a-f]+)?>$', parts[-1])
        if mnemonic in ('ret', 'retw'):
            returns[current].add(2)
        elif mnemonic == 'retl':
            returns[current].add(4)
        elif mnemonic in ('call', 'calll') and target and not parts[-1].split(None, 1)[1].startswith('*'):
            calls.append((current, 2 if mnemonic == 'call' else 4, target.group(1)))
        elif mnemonic.startswith('j') and target and target.group(1) != current:
            jumps[current].add(target.group(1))

    def sizes(name, seen):
        if name in seen:
            return set()
        seen.add(name)
        found = set(returns.get(name, ()))
        for other in jumps.get(name, ()):
            found |= sizes(other, seen)
        return found

    problems = []
    for caller, pushed, callee in calls:
        popped = sizes(callee, set())
        if popped - {pushed}:
            problems.append('%s calls %s with a %d-byte return address, which returns with %s'
                            % (caller, callee, pushed, ' and '.join('%d bytes' % p for p in sorted(popped))))
    return problems


def main():
    if sys.argv[1] == '--check':
        problems = check_linked(sys.argv[2], sys.argv[3])
        for problem in problems:
            sys.stderr.write(sys.argv[3] + ': ' + problem + '\n')
        if not problems and len(sys.argv) > 4:
            open(sys.argv[4], 'w').close()
        return 1 if problems else 0
    real_as, args = sys.argv[1], sys.argv[2:]
    sources = [k for k, a in enumerate(args) if a.endswith('.s') and not a.startswith('-')]
    if len(sources) != 1:
        return subprocess.call([real_as] + args)
    with open(args[sources[0]]) as f:
        lines = f.read().split('\n')
    if '.code16gcc' not in (line.strip() for line in lines[:5]):
        return subprocess.call([real_as] + args)
    out, kept = narrow(lines)
    report = os.environ.get('KEYVANE_NARROW_CALLS_REPORT')
    if report:
        with open(report, 'a') as f:
            for function in kept:
                f.write(function.name + ': ' + '; '.join(function.reasons) + '\n')
    handle, path = tempfile.mkstemp(suffix='.s')
    try:
        with os.fdopen(handle, 'w') as f:
            f.write('\n'.join(out))
        args[sources[0]] = path
        return subprocess.call([real_as] + args)
    finally:
        os.unlink(path)


if __name__ == '__main__':
    sys.exit(main())
