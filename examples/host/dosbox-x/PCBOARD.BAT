REM TallyDay for a PCBoard node in DOSBox-X on a Windows host: add this line to the node's
REM $$LOGOFF.BAT. START runs tallyday.exe on Windows and waits for it (see dosbox-x.conf here).
REM The paths are Windows paths, as Windows names the folders, not DOSBox-X's drive letters.
REM C:\TALLYDAY is the folder of the .zip (tallyday-2.0.0-win64), unpacked and renamed; the
REM programs are in its BIN folder.
START C:\TALLYDAY\BIN\TALLYDAY.EXE C:\BBS\TALLYDAY C:\BBS\PCB\MAIN\CALLER%PCBNODE%
REM Then the "last callers" bulletin, the last 10 calls across the days, rewritten after each call.
START C:\TALLYDAY\BIN\TALLYDAY-REPORT.EXE C:\BBS\TALLYDAY last 10 -o C:\BBS\PCB\GEN\BLT4
