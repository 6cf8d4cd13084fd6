#error "the core layer must not use Qt Widgets: put view code in TarnixShell/ui"
