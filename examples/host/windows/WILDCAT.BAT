REM TallyDay for a Wildcat node that runs on Windows itself: add this line to the node's logoff
REM batch. The board starts tallyday.exe like any other program once the caller has logged off;
REM C:\TALLYDAY is where tallyday.exe was unpacked.
C:\TALLYDAY\TALLYDAY.EXE C:\WC30\TALLYDAY C:\WC30\ACTIVITY.%WCNODEID%
REM Then the "last callers" bulletin, the last 10 calls across the days, rewritten after each call.
C:\TALLYDAY\TALLYDAY-REPORT.EXE C:\WC30\TALLYDAY last 10 -o C:\WC30\DISPLAY\LASTCALL.BBS
