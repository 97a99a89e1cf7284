REM TallyDay for a Wildcat node that runs on Windows itself: add this line to the node's logoff
REM batch. The board starts tallyday.exe like any other program once the caller has logged off;
REM C:\TALLYDAY is the folder of the .zip (tallyday-2.0.0-win64), unpacked and renamed; the
REM programs are in its BIN folder.
C:\TALLYDAY\BIN\TALLYDAY.EXE C:\WC30\TALLYDAY C:\WC30\ACTIVITY.%WCNODEID%
