// A library that only needs the helper library: a module that needs it needs the helper through it.
