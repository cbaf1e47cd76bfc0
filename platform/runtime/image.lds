/* A static position-independent image whose sections become those of a PE32+ file. */
ENTRY(ImageEntry)

SECTIONS {
  . = 0;
  ImageBase = .;

  . = 0x1000;
  .text : { *(.text .text.*) *(.plt .plt.*) }

  . = ALIGN(0x1000);
  .rodata : { *(.rodata .rodata.*) }

  /* Uninitialised data is stored too: the firmware maps only what the file holds. */
  . = ALIGN(0x1000);
  .data : {
    ConstructorsBegin = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array))
    ConstructorsEnd = .;
    *(.got .got.*) *(.data .data.*) *(.bss .bss.*) *(COMMON)
  }

  . = ALIGN(0x1000);
  .rela.dyn : {
    RelocationsBegin = .;
    *(.rela.*)
    RelocationsEnd = .;
  }

  . = ALIGN(0x1000);
  .reloc : { KEEP(*(.reloc)) }

  . = ALIGN(0x1000);
  .dynamic : { *(.dynamic) }
  .dynsym : { *(.dynsym) }
  .dynstr : { *(.dynstr) }

  /DISCARD/ : { *(.eh_frame*) *(.gcc_except_table*) *(.note*) *(.comment) *(.interp) }
}
