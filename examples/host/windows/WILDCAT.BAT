REM TallyDay for a Wildcat node that runs on Windows itself: add this line to the node's logoff
REM batch. The board starts tallyday.exe like any other program once the caller has logged off;
REM C:\TALLYDAY is where tallyday.exe was unpacked.
C:\TALLYDAY\TALLYDAY.EXE C:\WC30\TALLYDAY C:\WC30\ACTIVITY.%WCNODEID%
