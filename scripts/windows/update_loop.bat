@echo off
rem Ethernet updates in a row by quillon-cli, on Windows itself, to catch what fails only now and then:
rem   update_loop.bat CONFIG_DIR ADDRESS [COUNT]
rem CONFIG_DIR is a configuration of a workspace that holds Ethernet_Update.exe; COUNT is 200 by default. It
rem counts the runs that did not end with 0 (their messages in update_loop.err); a crash is also recorded by
rem Windows in the Event Viewer (Windows Logs, Application: "Application Error", quillon-cli.exe).
setlocal enabledelayedexpansion
set count=%~3
if "%count%"=="" set count=200
set failed=0
for /l %%i in (1,1,%count%) do (
    quillon-cli update "%~1" --ip %2 --option 2 > nul 2>> update_loop.err
    if errorlevel 1 set /a failed+=1
)
echo %count% updates, %failed% did not end with exit code 0
