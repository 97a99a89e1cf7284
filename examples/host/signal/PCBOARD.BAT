REM TallyDay for a PCBoard node in DOSBox, DOSBox-X, DOSEMU or a virtual machine on a Linux
REM host. Add this line to the node's $$LOGOFF.BAT, which PCBoard runs after each caller with
REM the caller log complete. It tells the host that the call has ended: tallyday@N.path starts
REM the run for node N (see ../systemd). C:\SIGNAL is the host folder /srv/bbs/signal, with C:
REM on /srv/bbs. The blank before ">" keeps the node number out of the redirection.
ECHO %PCBNODE% >C:\SIGNAL\NODE%PCBNODE%.END
