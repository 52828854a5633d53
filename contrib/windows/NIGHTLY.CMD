@echo off
rem The nightly Quorvelt job for the Task Scheduler: runs in the board's
rem Quorvelt folder and adds the night's screen to quorvelt.log there.
rem The exit status (0 published, 1 not published, 2 ended early) is for
rem this task alone: the board's own event batch still sees 0.
setlocal
set QUORVELT_EXIT_STATUS=1
rem A board in a DOS emulator: the host folder of each drive it mounts.
rem set QUORVELT_DRIVE_C=C:\BBS
set BOARD=C:\PCB\QUORVELT
if not exist "%BOARD%\" exit /b 2
cd /d "%BOARD%"
echo --- %DATE% %TIME%>> quorvelt.log
"%~dp0quorvelt.exe" >> quorvelt.log 2>&1
exit /b %ERRORLEVEL%
