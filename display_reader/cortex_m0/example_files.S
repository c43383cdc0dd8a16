/* The example's TABLE.BIN and BMPDATA.BIN, linked into flash as they are. The
 * data starts one byte past a 4-byte boundary on purpose: the reader must make
 * no unaligned access wherever its files lie. */
  .section .rodata.example_files, "a"
  .global example_table, example_table_end, example_data, example_data_end
  .balign 4
example_table:
  .incbin "TABLE.BIN"
example_table_end:
  .balign 4
  .byte 0
example_data:
  .incbin "BMPDATA.BIN"
example_data_end:
