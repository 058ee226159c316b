/* Tiny-model layout of every Keyvane DOS program: one 64 KiB segment that
   starts with the PSP, so CS = DS = ES = SS and the image sits at 100h as
   in a .COM file.

   In memory, from the PSP up:
     resident part     code, constants, initialised data, BSS, stack: what
                       the interrupt handlers and the popup use, and all a
                       resident program keeps (__resident_paragraphs);
     start-up part     the sections marked TRANSIENT_... (platform/transient.h):
                       code, constants and data, then their BSS, used only
                       before the keep call (__memory_paragraphs: the end of
                       it all, what the start-up shrinks the block to).
   In the file the start-up part's loaded bytes follow the resident data
   directly (their load address, AT), so that the resident BSS and stack
   cost no bytes on disk; start.S moves them up to where they were linked
   before anything runs from there.

   tools/mz_writer reads __image_end, __stack_top and __memory_end from the
   layout record at the start of the image (start.S).
   The output is ELF, made flat by objcopy -O binary afterwards: ld drops
   unused sections (--gc-sections) only when it writes ELF. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The PSP lies at offset 0 of our segment; the command tail at 80h. */
pspEnvironmentSegment = 0x2C;
pspCommandTail = 0x80;

SECTIONS
{
    /* Engine buffers of kvnres (PSP_SPARE_BUFFER, platform/transient.h) in
       the PSP's FCBs and command tail, which the start-up has read by the
       time the engine runs. */
    .psp.spare 0x5C (NOLOAD) : {
        *(.psp.spare)
    }
    ASSERT(. <= 0x100, "the spare-PSP buffers do not fit into the PSP's spare part")
    . = 0x100;
    .text : {
        KEEP(*(.start))
        __start_end = .;
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    /* Nothing before this point changes at run time: a later copy of the
       program compares it to tell a resident copy of the same build. */
    __code_end = .;
    .data : {
        *(.data .data.*)
        /* Static constructors: nothing else runs them, start-up does. */
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) SORT_BY_INIT_PRIORITY(.ctors.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    __resident_image_end = .;

    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        __bss_end = .;
    }
    /* The stack: __stack_size comes from the build (--defsym), per program. */
    . = ALIGN(4);
    __stack_bottom = .;
    . = . + __stack_size;
    __stack_top = .;
    . = ALIGN(16);
    __resident_end = .;
    __resident_paragraphs = __resident_end / 16;

    .transient : AT(__resident_image_end) {
        __transient_start = .;
        *(.transient.text)
        *(.transient.rodata)
        *(.transient.data)
        __transient_end = .;
    }
    __transient_load = LOADADDR(.transient);
    __image_end = __transient_load + SIZEOF(.transient);

    .transient.bss (NOLOAD) : {
        __transient_bss_start = .;
        *(.transient.bss)
        __transient_bss_end = .;
    }
    . = ALIGN(16);
    __memory_end = .;
    /* What the memory block is shrunk to: the whole image, start-up part
       included. */
    __memory_paragraphs = __memory_end / 16;

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.*)
        *(.fini_array .fini_array.* .dtors .dtors.*)
        /* What ld makes for ELF output: relocations and the (empty) tables
           of position-independent code, which -fno-pic code never uses. */
        *(.rel.* .rela.* .got .got.plt .igot.plt .iplt .interp .dynamic .dynsym .dynstr .hash .gnu.hash)
    }
}

ASSERT(__memory_end <= 0xFFF0, "program, data and stack do not fit into one 64 KiB segment")
ASSERT(__stack_size >= 256, "a stack below 256 bytes cannot even hold a DOS call")
