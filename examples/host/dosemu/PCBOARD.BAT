REM TallyDay for a PCBoard node in DOSEMU2: add this line to the node's $$LOGOFF.BAT. DOSEMU2's
REM UNIX command starts the host's tallyday directly, once the caller log is complete; it runs
REM only programs listed in $_unix_exec (see dosemu.conf here). The paths are host paths.
UNIX /usr/bin/tallyday /srv/bbs/tallyday /srv/bbs/pcb/main/caller%PCBNODE%
