#error "the core layer must not use Qt Gui: put view code in TarnixShell/ui"
