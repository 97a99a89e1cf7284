REM TallyDay for a Wildcat node in DOSBox, DOSBox-X, DOSEMU or a virtual machine on a Linux
REM host. Add this line to the batch file that the node runs after each caller has logged off
REM (its logoff batch). It tells the host that the call has ended: tallyday@N.path starts the
REM run for node N (see ../systemd). C:\SIGNAL is the host folder /srv/bbs/signal, with C: on
REM /srv/bbs. The blank before ">" keeps the node number out of the redirection.
ECHO %WCNODEID% >C:\SIGNAL\NODE%WCNODEID%.END
