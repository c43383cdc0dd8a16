/* stub: ESP-IDF newlib glue, not needed to compile headers */
