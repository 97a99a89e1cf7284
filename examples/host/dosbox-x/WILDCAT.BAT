REM TallyDay for a Wildcat node in DOSBox-X on a Windows host: add this line to the node's logoff
REM batch. START runs tallyday.exe on Windows and waits for it (see dosbox-x.conf here). The
REM paths are Windows paths, as Windows names the folders, not DOSBox-X's drive letters.
REM C:\TALLYDAY is the folder of the .zip (tallyday-2.0.0-win64), unpacked and renamed; the
REM programs are in its BIN folder.
START C:\TALLYDAY\BIN\TALLYDAY.EXE C:\BBS\TALLYDAY C:\BBS\WC30\ACTIVITY.%WCNODEID%
REM Then the "last callers" bulletin, the last 10 calls across the days, rewritten after each call.
START C:\TALLYDAY\BIN\TALLYDAY-REPORT.EXE C:\BBS\TALLYDAY last 10 -o C:\BBS\WC30\DISPLAY\LASTCALL.BBS
