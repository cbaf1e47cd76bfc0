/* Gathers the variables and constructors of the driver and the board, so that a power-on can start them afresh. */
SECTIONS {
  .image_data : {
    ImageDataBegin = .;
    *libfoyer_*.a:*(.data .data.* .bss .bss.*)
    ImageDataEnd = .;
    . = ALIGN(8);
    ImageConstructorsBegin = .;
    KEEP(*libfoyer_*.a:*(.init_array))
    ImageConstructorsEnd = .;
  }
}
INSERT AFTER .data;
