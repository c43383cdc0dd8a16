/* The Cortex-M0 vector table: the initial stack pointer, then the handlers of
 * reset, NMI and hard fault. */
  .section .vectors, "a"
  .word _stack_top
  .word reset
  .word fault
  .word fault
