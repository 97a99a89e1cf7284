REM TallyDay for a PCBoard node that runs on Windows itself: add this line to the node's
REM $$LOGOFF.BAT. The board starts tallyday.exe like any other program once the caller log is
REM complete. C:\TALLYDAY is the folder of the .zip (tallyday-2.0.0-win64), unpacked and renamed; the
REM programs are in its BIN folder.
C:\TALLYDAY\BIN\TALLYDAY.EXE C:\PCB\TALLYDAY C:\PCB\MAIN\CALLER%PCBNODE%
REM Then the "last callers" bulletin, the last 10 calls across the days, rewritten after each call.
C:\TALLYDAY\BIN\TALLYDAY-REPORT.EXE C:\PCB\TALLYDAY last 10 -o C:\PCB\GEN\BLT4
