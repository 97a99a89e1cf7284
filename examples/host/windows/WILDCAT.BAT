REM TallyDay for a Wildcat node that runs on Windows itself: add this line to the node's logoff
REM batch. The board starts tallyday.exe like any other program once the caller has logged off;
REM C:\TALLYDAY is the folder of the .zip (tallyday-2.0.0-win64), unpacked and renamed; the
REM programs are in its BIN folder.
C:\TALLYDAY\BIN\TALLYDAY.EXE C:\WC30\TALLYDAY C:\WC30\ACTIVITY.%WCNODEID%
REM Then the "last callers" bulletin, the last 10 calls across the days, rewritten after each call.
C:\TALLYDAY\BIN\TALLYDAY-REPORT.EXE C:\WC30\TALLYDAY last 10 -o C:\WC30\DISPLAY\LASTCALL.BBS
