/* Tiny-model layout of every Keyvane DOS program: one 64 KiB segment that
   starts with the PSP, so CS = DS = ES = SS and the image sits at 100h as
   in a .COM file. The file holds only the loaded bytes (code, constants,
   initialised data); BSS and the stack follow them in memory and cost no
   bytes on disk. tools/mz_writer reads __image_end and __stack_top from the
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
    . = 0x100;
    .text : {
        KEEP(*(.start))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .data : {
        *(.data .data.*)
        /* Static constructors: nothing else runs them, start-up does. */
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) SORT_BY_INIT_PRIORITY(.ctors.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    __image_end = .;

    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        __bss_end = .;
    }
    /* The stack: __stack_size comes from the build (--defsym), per program. */
    . = ALIGN(16);
    __stack_bottom = .;
    . = . + __stack_size;
    __stack_top = .;
    /* What the memory block is shrunk to: everything up to the stack top. */
    __memory_paragraphs = (__stack_top + 15) / 16;

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.*)
        *(.fini_array .fini_array.* .dtors .dtors.*)
        /* What ld makes for ELF output: relocations and the (empty) tables
           of position-independent code, which -fno-pic code never uses. */
        *(.rel.* .rela.* .got .got.plt .igot.plt .iplt .interp .dynamic .dynsym .dynstr .hash .gnu.hash)
    }
}

ASSERT(__stack_top <= 0xFFF0, "program, data and stack do not fit into one 64 KiB segment")
ASSERT(__stack_size >= 256, "a stack below 256 bytes cannot even hold a DOS call")
