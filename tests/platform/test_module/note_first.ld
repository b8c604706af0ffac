/* The note of another_note.cpp first, then the build id: one note segment. */
SECTIONS {
  .note.another : { KEEP(*(.note.another)) }
  .note.gnu.build-id : { *(.note.gnu.build-id) }
} INSERT BEFORE .gnu.hash;
