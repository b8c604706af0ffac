// A note of another kind than the build id (an ABI tag: Linux 3.2.0), in a section that note_first.ld places
// before the build id, in the same note segment.
asm(".pushsection .note.another, \"a\", %note\n"
    ".balign 4\n"
    ".long 4, 16, 1\n"  // name size, description size, NT_GNU_ABI_TAG
    ".asciz \"GNU\"\n"
    ".long 0, 3, 2, 0\n"
    ".popsection\n");
