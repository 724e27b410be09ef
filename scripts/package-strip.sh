#!/bin/sh
# The strip the package build gives CPack: as Debian's dh_strip does, the symbols not needed for
# linking and the compilers' .comment and .note sections go (the build id stays).
exec strip --remove-section=.comment --remove-section=.note --strip-unneeded "$@"
