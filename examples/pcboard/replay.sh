# Sourced by tools/demo.sh inside a copy of this board, with $program, $viewer and $report set:
# replays the day of the sample caller log, running the program after each call as the board's
# logoff batch would. The log starts with a call of the day before, so the first call of the day
# keeps that day in TALLYDAY.HST (empty here: the sample keeps a history) before emptying
# TALLYDAY.DAT; the reports then show it.
full=CALLER.FULL
mv CALLER "$full"
# Each call ends with a separator line; its time is that of the call's last date line.
calls=$(awk 'BEGIN { RS = "\r\n" }
  /^[0-9][0-9]-[0-9][0-9]-[0-9][0-9] \(/ { date = substr($0, 1, 8); time = substr($0, 11, 5) }
  /^\*/ { print NR * 64, "20" substr(date, 7, 2) "-" substr(date, 1, 2) "-" substr(date, 4, 2), time }' "$full")
last=$(printf '%s\n' "$calls" | tail -n 1)
# faketime -f '@DATE TIME': a clock that starts there and runs on; under a frozen one the
# 30 seconds' wait for another node's lock would never end.
while read -r size day time; do
  head -c "$size" "$full" > CALLER
  if [ "$size $day $time" = "$last" ]; then
    faketime -f "@$day $time:30" "$program" "$PWD" "$PWD/CALLER"
    echo
  else
    echo "── after the call that ended $day $time ──"
    faketime -f "@$day $time:30" "$program" "$PWD" "$PWD/CALLER" | cat
  fi
done <<< "$calls"
echo
echo "── the bulletin $PWD/WHOTODAY, as the board shows it to callers ──"
"$viewer" WHOTODAY

# The reports, on the clock of the last call.
set -- $last
now="$2 $3:30"
echo
echo "── yesterday's callers: tallyday-report $PWD yesterday -o YESTERDAY ──"
faketime -f "@$now" "$report" "$PWD" yesterday -o YESTERDAY
"$viewer" YESTERDAY
echo
echo "── the top callers of 30 days: tallyday-report $PWD top 10 -o TOPCALLS ──"
faketime -f "@$now" "$report" "$PWD" top 10 -o TOPCALLS
"$viewer" TOPCALLS
echo
echo "── for a web page: tallyday-report $PWD json ──"
faketime -f "@$now" "$report" "$PWD" json
echo
echo "── the calls of 30 days, per day and per weekday: tallyday-report $PWD chart -o CHART ──"
faketime -f "@$now" "$report" "$PWD" chart -o CHART
"$viewer" CHART
echo
echo "── the last callers, across the days: tallyday-report $PWD last 10 -o LASTCALL ──"
faketime -f "$now" "$report" "$PWD" last 10 -o LASTCALL
"$viewer" LASTCALL
