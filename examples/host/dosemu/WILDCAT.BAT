REM TallyDay for a Wildcat node in DOSEMU2: add this line to the node's logoff batch. DOSEMU2's
REM UNIX command starts the host's tallyday directly; it runs only programs listed in
REM $_unix_exec (see dosemu.conf here). The paths are host paths.
UNIX /usr/bin/tallyday /srv/bbs/tallyday /srv/bbs/wc30/activity.%WCNODEID%
