REM TallyDay for a Wildcat node in DOSBox-X on a Windows host: add this line to the node's logoff
REM batch. START runs tallyday.exe on Windows and waits for it (see dosbox-x.conf here). The
REM paths are Windows paths, as Windows names the folders, not DOSBox-X's drive letters.
START C:\TALLYDAY\TALLYDAY.EXE C:\BBS\TALLYDAY C:\BBS\WC30\ACTIVITY.%WCNODEID%
